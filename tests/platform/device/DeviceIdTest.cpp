/*
 * Checks how the device identifier is created, stored, cached and replaced. LoadOrCreate works on
 * a given file and goes back to it on each call, while Get uses the default path and remembers its
 * answer until ResetCache. Tests write into a temporary folder, and the one that redirects
 * XDG_DATA_HOME restores both the variable and the cache.
 */
#include "platform/device/DeviceId.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "platform/device/TempDir.h"

namespace carrom {
namespace {

// Keeps just the permission bits. If stat fails, the zeroed struct gives 0, which does not match
// 0600.
mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(DeviceIdTest, CreatedOnceThenStableAcrossLoadsAndPrivate) {
    test::TempDir dir;
    const auto file = dir.path / "carrom" / "device_id";
    const std::string first = DeviceId::LoadOrCreate(file);
    EXPECT_TRUE(DeviceId::IsUuid(first)) << first;
    EXPECT_EQ(first[14], '4');  // version 4
    EXPECT_EQ(DeviceId::LoadOrCreate(file), first);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(test::TempDir::Read(file), first + "\n");
}

TEST(DeviceIdTest, FollowsXdgDataHomeAndCachesPerProcess) {
    test::TempDir dir;
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    // An identifier cached earlier in the process would hide the new folder.
    DeviceId::ResetCache();
    EXPECT_EQ(DeviceId::DefaultPath(), dir.path / "carrom" / "device_id");
    const std::string id = DeviceId::Get();
    EXPECT_EQ(test::TempDir::Read(dir.path / "carrom" / "device_id"), id + "\n");
    std::filesystem::remove(dir.path / "carrom" / "device_id");
    EXPECT_EQ(DeviceId::Get(), id);  // one identity per run
    DeviceId::ResetCache();
    EXPECT_NE(DeviceId::Get(), id);  // a new installation gets a new one
    unsetenv("XDG_DATA_HOME");
    DeviceId::ResetCache();
}

TEST(DeviceIdTest, ACorruptFileIsReplacedAndLooseModesTightened) {
    test::TempDir dir;
    const auto file = dir.path / "device_id";
    // The third string has 36 characters, the length of a UUID, but no dashes, so a length check
    // alone would accept it.
    for (const char* junk : {"", "not-a-uuid", "0123456789abcdef0123456789abcdef0123", "../../etc/passwd"}) {
        std::ofstream(file) << junk;
        const std::string id = DeviceId::LoadOrCreate(file);
        EXPECT_TRUE(DeviceId::IsUuid(id)) << junk;
        EXPECT_EQ(DeviceId::LoadOrCreate(file), id) << junk;
    }
    chmod(file.c_str(), 0644);
    DeviceId::LoadOrCreate(file);
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(DeviceIdTest, UnwritablePlaceStillGivesAnIdentifier) {
    test::TempDir dir;
    // A regular file in the path blocks folder creation even for root, which permission bits would
    // not.
    std::ofstream(dir.path / "file") << "x";  // a file where the folder should be
    const auto file = dir.path / "file" / "carrom" / "device_id";
    const std::string id = DeviceId::LoadOrCreate(file);
    EXPECT_TRUE(DeviceId::IsUuid(id));
    EXPECT_NE(DeviceId::LoadOrCreate(file), id);  // nothing was stored
}

TEST(DeviceIdTest, UuidsAreRandom) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.insert(DeviceId::NewUuid());
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace carrom
