/*
 * Holds the settings as one JSON object in memory, in a single store that the Settings functions
 * share. Each read or change first compares the storage generation with the one the values were
 * loaded under, so first use and a changed root both read the file before going on. Setters and
 * deletes only change memory and mark it dirty; Save or the store's destructor writes the file. A
 * root change drops unsaved values, so call Save before SetRoot to keep them.
 */
#include "platform/storage/Settings.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/StoragePaths.h"

namespace carrom {
namespace {

// Invalid UTF-8 is written as the replacement character instead of making dump throw. The
// destructor relies on this, since an exception leaving it would end the process.
std::string Serialize(const nlohmann::json& values) {
    return values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

class SettingsStore {
public:
    ~SettingsStore() {
        // Last chance for unsaved changes; quiet, since the log may already be gone.
        if (_dirty && _generation == StoragePaths::Generation()) AtomicFile::Write(_path, Serialize(_values));
    }

    // StoragePaths counts from 1 and _generation starts at 0, so the very first call loads too.
    nlohmann::json& Values() {
        if (_generation != StoragePaths::Generation()) Load();
        return _values;
    }

    // The pointer leads into the store itself: use it before the next change or reload, and don't
    // keep it.
    const nlohmann::json* Find(std::string_view key) {
        auto& v = Values();
        auto it = v.find(key);
        return it == v.end() ? nullptr : &*it;
    }

    void Put(std::string_view key, nlohmann::json value) {
        auto& v = Values();
        auto it = v.find(key);
        // The JSON library compares numbers by value, so 1 == 1.0 holds. Without the type check,
        // SetFloat(1.0) over a stored int 1 would be skipped and the key would stay an int.
        if (it != v.end() && *it == value && it->type() == value.type()) return;
        v[std::string(key)] = std::move(value);
        _dirty = true;
    }

    void Erase(std::string_view key) {
        auto& v = Values();
        auto it = v.find(key);
        if (it == v.end()) return;
        v.erase(it);
        _dirty = true;
    }

    void Clear() {
        auto& v = Values();
        if (v.empty()) return;
        v = nlohmann::json::object();
        _dirty = true;
    }

    bool Save() {
        // Called for its reload: after a root change it clears the dirty flag, so values of the
        // old root never reach the new file.
        Values();
        if (!_dirty) return true;
        const OpResult r = AtomicFile::Write(_path, Serialize(_values));
        if (!r.ok) {
            Log::Warning("[Settings] save failed: {}", r.message);
            return false;
        }
        _dirty = false;
        return true;
    }

    void Load() {
        // Generation and path are taken together, so a later Save writes to the place these values
        // belong to.
        _generation = StoragePaths::Generation();
        _path = StoragePaths::SettingsFile();
        _values = AtomicFile::LoadJsonObject(_path, "[Settings]");
        _dirty = false;
    }

private:
    nlohmann::json _values = nlohmann::json::object();
    std::filesystem::path _path;
    std::uint64_t _generation = 0;  // of StoragePaths when loaded; 0 = not loaded
    bool _dirty = false;
};

SettingsStore& Store() {
    static SettingsStore store;
    return store;
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) {
    const nlohmann::json* v = Store().Find(key);
    // True for signed and unsigned integers, but not for 1.0, which gives the default.
    if (!v || !v->is_number_integer()) return defaultValue;
    // Parsed non-negative numbers are held as unsigned and need their own range check. 3000000000
    // is above the int maximum and gives the default; -5 goes on to the signed branch below.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u)
                                                                                : defaultValue;
    }
    const auto i = v->get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(i);
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
    const nlohmann::json* v = Store().Find(key);
    if (!v || !v->is_number()) return defaultValue;
    return static_cast<float>(v->get<double>());
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    const nlohmann::json* v = Store().Find(key);
    if (!v || !v->is_string()) return std::string(defaultValue);
    return v->get<std::string>();
}

void Settings::SetInt(std::string_view key, int value) {
    Store().Put(key, value);
}

void Settings::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; such a value would be written as null.
    if (!std::isfinite(value)) {
        Log::Warning("[Settings] {} not stored: not a finite number", key);
        return;
    }
    // Every float fits a double exactly, so GetFloat gets the same float back.
    Store().Put(key, static_cast<double>(value));
}

void Settings::SetString(std::string_view key, std::string_view value) {
    nlohmann::json j = std::string(value);
    // A strict dump serves only as the UTF-8 test: it throws on invalid bytes.
    try {
        (void)j.dump();
    } catch (const nlohmann::json::exception&) {
        // Stored as it will read back after a restart.
        Log::Warning("[Settings] {}: value is not valid UTF-8; invalid bytes replaced", key);
        j = nlohmann::json::parse(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    Store().Put(key, std::move(j));
}

// True for a value of any type, so a getter of another type may still return its default.
bool Settings::HasKey(std::string_view key) {
    return Store().Find(key) != nullptr;
}

void Settings::DeleteKey(std::string_view key) {
    Store().Erase(key);
}

void Settings::DeleteAll() {
    Store().Clear();
}

bool Settings::Save() {
    return Store().Save();
}

void Settings::Reload() {
    Store().Load();
}

}  // namespace carrom
