#pragma once
// DeviceId: this installation's identifier, a random UUID made on first use and kept in
// the app's data directory (mode 0600), so it stays the same across runs without revealing
// anything about the machine; a profile (a redirected storage root) has its own.
#include <filesystem>
#include <string>
#include <string_view>

namespace carrom {

class DeviceId {
public:
    // The identifier, loaded or created once per process.
    static const std::string& Get();
    // Loads the identifier kept in `file`, creating it (and its folder) when missing or
    // unreadable. When the file cannot be written the new identifier lasts for this run only.
    static std::string LoadOrCreate(const std::filesystem::path& file);
    // device_id in StoragePaths::DataDir(): $XDG_DATA_HOME/carrom, or the profile's.
    static std::filesystem::path DefaultPath();
    // A fresh random version-4 UUID, lower case.
    static std::string NewUuid();
    static bool IsUuid(std::string_view text);
    // Forgets the cached identifier (tests that move XDG_DATA_HOME).
    static void ResetCache();
};

}  // namespace carrom
