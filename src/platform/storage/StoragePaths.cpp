/*
 * Works out the app's folders from a root set in code, else CARROM_STORAGE_ROOT, else the XDG
 * variables with their defaults under the home folder. Paths are built anew on each call, and only
 * EnsureDir creates anything. The generation changes with SetRoot alone, not with the environment.
 */
#include "platform/storage/StoragePaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace carrom {
namespace {

std::filesystem::path g_root;
// Starts at 1 so that a cache can use 0 for "not loaded yet".
std::uint64_t g_generation = 1;

// An empty HOME counts as unset; then the user database is asked, and the temporary directory is
// the last resort.
std::filesystem::path Home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::filesystem::temp_directory_path();
}

// XDG says relative values are invalid and must be ignored.
std::filesystem::path XdgDir(const char* var, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(var); v && *v == '/') return v;
    return Home() / fallbackUnderHome;
}

// An empty result means not redirected.
std::filesystem::path EffectiveRoot() {
    if (!g_root.empty()) return g_root;
    if (const char* r = std::getenv("CARROM_STORAGE_ROOT"); r && *r) return r;
    return {};
}

}  // namespace

std::filesystem::path StoragePaths::ConfigDir() {
    const auto root = EffectiveRoot();
    if (!root.empty()) return root / "config" / "carrom";
    return XdgDir("XDG_CONFIG_HOME", ".config") / "carrom";
}

std::filesystem::path StoragePaths::DataDir() {
    const auto root = EffectiveRoot();
    if (!root.empty()) return root / "data" / "carrom";
    return XdgDir("XDG_DATA_HOME", ".local/share") / "carrom";
}

std::filesystem::path StoragePaths::StateDir() {
    const auto root = EffectiveRoot();
    if (!root.empty()) return root / "state" / "carrom";
    return XdgDir("XDG_STATE_HOME", ".local/state") / "carrom";
}

void StoragePaths::SetRoot(std::filesystem::path root) {
    g_root = std::move(root);
    ++g_generation;
}

std::filesystem::path StoragePaths::Root() {
    return EffectiveRoot();
}

std::uint64_t StoragePaths::Generation() {
    return g_generation;
}

bool StoragePaths::EnsureDir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // Ends the recursion at the top: the parent of "/" is "/" itself.
    if (!dir.has_parent_path() || dir.parent_path() == dir) return false;
    // mkdir makes one level only, so parents come first: for /a/b/c with only /a present, /a/b is
    // made before /a/b/c.
    if (!EnsureDir(dir.parent_path())) return false;
    // EEXIST can mean that another process made it since the check above, or that a plain file has
    // the name, hence the second is_directory.
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return std::filesystem::is_directory(dir, ec);
    return false;
}

}  // namespace carrom
