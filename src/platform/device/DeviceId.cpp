/*
 * Get serves a cached identifier and goes to LoadOrCreate when the cache is empty or the storage
 * root's generation has changed. LoadOrCreate prefers a valid id on disk; otherwise it makes a
 * UUID and passes it to WriteId, whose result decides between the new id and one that another
 * process stored first.
 */
#include "platform/device/DeviceId.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

#include "platform/core/Log.h"
#include "platform/storage/StoragePaths.h"

namespace carrom {

namespace fs = std::filesystem;

namespace {

struct Cached {
    std::optional<std::string> id;
    std::uint64_t generation = 0;  // of the storage root it was read under
};

Cached& Cache() {
    static Cached cache;
    return cache;
}

// Gives none both for a missing file and for a malformed first line; LoadOrCreate tells the two
// apart with fs::exists.
std::optional<std::string> ReadId(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (!DeviceId::IsUuid(text)) return std::nullopt;
    return text;
}

// Writes through a temporary file, so a crash never leaves half an identifier. A new file is
// linked into place only if still absent: of two first runs at once, both keep the same id.
enum class Write { Stored, Lost, Failed };
Write WriteId(const fs::path& file, const std::string& id, bool replace) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    ::chmod(file.parent_path().c_str(), 0700);
    // The pid keeps two processes off the same temporary file. It sits in the target's folder
    // because rename and link work only within one filesystem.
    const fs::path tmp = file.string() + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Write::Failed;
    const std::string line = id + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // Synced before the real name appears, so that name does not point at contents still waiting
    // to be written.
    ok = ok && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    // close comes first in the expression, so the descriptor is released even when an earlier step
    // failed.
    ok = ::close(fd) == 0 && ok;
    Write result = Write::Failed;
    // Replacing needs rename, which overwrites the bad file in one step; link would fail on it
    // with EEXIST.
    if (ok && replace) {
        result = ::rename(tmp.c_str(), file.c_str()) == 0 ? Write::Stored : Write::Failed;
    } else if (ok) {
        result = ::link(tmp.c_str(), file.c_str()) == 0 ? Write::Stored
                                                        : (errno == EEXIST ? Write::Lost : Write::Failed);
    }
    ::unlink(tmp.c_str());
    return result;
}

}  // namespace

fs::path DeviceId::DefaultPath() {
    return StoragePaths::DataDir() / "device_id";
}

std::string DeviceId::NewUuid() {
    std::random_device rd;  // the OS's random source
    std::array<unsigned char, 16> b{};
    for (size_t i = 0; i < b.size(); i += 4) {
        const unsigned v = rd();
        // Low byte first: 0x11223344 fills four bytes as 44 33 22 11.
        for (size_t k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    // The upper half of the byte becomes 4: 0xa7 turns into 0x47.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, where IsUuid expects
        // them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    return out;
}

bool DeviceId::IsUuid(std::string_view t) {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = t[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string DeviceId::LoadOrCreate(const fs::path& file) {
    if (auto id = ReadId(file)) {
        struct stat st {};
        // Any group or other permission bit triggers the tightening: 0644 & 077 is 044, so the
        // mode becomes 0600.
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077)) ::chmod(file.c_str(), 0600);
        return *id;
    }
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    if (exists) Log::Warning("[Device] Device id file is unreadable; making a new one");
    std::string id = NewUuid();
    switch (WriteId(file, id, exists)) {
        case Write::Stored:
            break;
        case Write::Lost:  // another process stored one first
            if (auto theirs = ReadId(file)) return *theirs;
            [[fallthrough]];
        case Write::Failed:
            Log::Warning("[Device] Could not store the device id in {}; it lasts for this run only",
                         file.string());
            break;
    }
    return id;
}

// The reference points into the cache, so a later reload changes the string behind it; copy it to
// keep the old value.
const std::string& DeviceId::Get() {
    Cached& c = Cache();
    // Another storage root (a profile) is another device.
    if (!c.id || c.generation != StoragePaths::Generation()) {
        c.id = LoadOrCreate(DefaultPath());
        c.generation = StoragePaths::Generation();
    }
    return *c.id;
}

void DeviceId::ResetCache() {
    Cache().id.reset();
}

}  // namespace carrom
