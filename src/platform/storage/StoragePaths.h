#pragma once
// StoragePaths: where settings, credentials and app data live (XDG base directories),
// redirectable to one folder for tests and throwaway runs.
#include <cstdint>
#include <filesystem>

namespace carrom {

class StoragePaths {
public:
    // $XDG_CONFIG_HOME/carrom (default ~/.config/carrom); <root>/config/carrom when redirected.
    static std::filesystem::path ConfigDir();
    // $XDG_DATA_HOME/carrom (default ~/.local/share/carrom); <root>/data/carrom when redirected.
    static std::filesystem::path DataDir();

    // $XDG_STATE_HOME/carrom (default ~/.local/state/carrom); <root>/state/carrom when redirected.
    static std::filesystem::path StateDir();

    static std::filesystem::path SettingsFile() { return ConfigDir() / "settings.json"; }
    static std::filesystem::path SecureStoreFile() { return DataDir() / "secure-store.json"; }
    static std::filesystem::path LogFile() { return StateDir() / "carrom.log"; }

    // Puts everything under `root`; the environment variable CARROM_STORAGE_ROOT does the
    // same for a whole process. An empty path goes back to the XDG locations.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();
    // Bumped by SetRoot, so that cached stores know to reload.
    static std::uint64_t Generation();

    // Creates `dir` and its parents, new ones private to the user (0700).
    static bool EnsureDir(const std::filesystem::path& dir);
};

}  // namespace carrom
