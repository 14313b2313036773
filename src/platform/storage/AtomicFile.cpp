/*
 * Replaces files through a synced temporary and loads JSON objects, setting bad files aside. Both
 * halves share the temporary prefix: Write creates such names beside the target and LoadJsonObject
 * deletes whatever matches before it reads, so a load and a write of the same file must not
 * overlap.
 */
#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/storage/StoragePaths.h"

namespace carrom {
namespace {

// One write may take only part of the data, so the view shrinks until nothing is left: 10 bytes of
// which 4 are taken leave 6. An interrupted call is retried; after another error errno still holds
// the reason.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Best effort: the rename has already happened, so a failure here does not fail the write.
void SyncDir(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void RemoveStaleTemps(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string prefix = AtomicFile::TempPrefix(file);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
}

std::filesystem::path CorruptName(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + std::to_string(std::time(nullptr));
    std::filesystem::path candidate = base;
    std::error_code ec;
    // A second corrupt file within the same second gets -1, the next -2, so the rename does not
    // replace an earlier one.
    for (int i = 1; std::filesystem::exists(candidate, ec); ++i) candidate = base + "-" + std::to_string(i);
    return candidate;
}

}  // namespace

OpResult AtomicFile::Write(const std::filesystem::path& file, std::string_view contents, mode_t mode) {
    const auto dir = file.parent_path();
    if (!StoragePaths::EnsureDir(dir)) return OpResult::Fail("cannot create " + dir.string());
    // The temporary shares the target's directory because rename cannot cross file systems;
    // mkostemp fills in the six X's.
    std::string temp = (dir / TempPrefix(file)).string() + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return OpResult::Fail("cannot create a file in " + dir.string() + ": " + std::strerror(errno));
    int err = 0;
    // The mode is set before any content goes in, and the data is synced before the rename, so the
    // final name does not point at unwritten data after a crash.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    // Saved at once, because close and unlink may overwrite errno.
    if (!ok) err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        return OpResult::Fail("cannot write " + file.string() + ": " + std::strerror(err));
    }
    SyncDir(dir);
    return OpResult::Ok();
}

nlohmann::json AtomicFile::LoadJsonObject(const std::filesystem::path& file, std::string_view tag) {
    RemoveStaleTemps(file);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec))
            Log::Warning("{} cannot read {}: {}", tag, file.string(), std::strerror(errno));
        return nlohmann::json::object();
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    // The false argument makes a parse error a discarded value instead of an exception; an empty
    // file ends up there too.
    nlohmann::json parsed = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) return parsed;

    const auto aside = CorruptName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec)
        Log::Warning("{} {} is corrupt and could not be set aside ({}); starting empty", tag, file.string(),
                     ec.message());
    else
        Log::Warning("{} {} is corrupt; set aside as {} and starting empty", tag, file.string(),
                     aside.filename().string());
    return nlohmann::json::object();
}

}  // namespace carrom
