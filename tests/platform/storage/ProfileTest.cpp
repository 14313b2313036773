// Two profiles (two storage roots) are two devices: settings, credentials and the device id of
// one are not seen from the other, and each comes back when its profile is used again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/device/DeviceId.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/Settings.h"
#include "platform/storage/StoragePaths.h"

using namespace carrom;
namespace fs = std::filesystem;

namespace {

struct Profiles : ::testing::Test {
    void SetUp() override {
        char dir[] = "/tmp/carrom-profiles-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        base = dir;
    }
    void TearDown() override {
        StoragePaths::SetRoot({});
        DeviceId::ResetCache();
        fs::remove_all(base);
    }
    fs::path base;
};

TEST_F(Profiles, KeepSettingsCredentialsAndDeviceIdApart) {
    StoragePaths::SetRoot(base / "alice");
    Settings::SetString("auth_phone", "+94771111111");
    ASSERT_TRUE(Settings::Save());
    ASSERT_TRUE(SecureStore::Set("auth_refresh_token", "alice-token"));
    const std::string alice = DeviceId::Get();

    StoragePaths::SetRoot(base / "bob");
    EXPECT_FALSE(Settings::HasKey("auth_phone"));
    EXPECT_FALSE(SecureStore::Get("auth_refresh_token"));
    const std::string bob = DeviceId::Get();
    EXPECT_NE(bob, alice);
    ASSERT_TRUE(SecureStore::Set("auth_refresh_token", "bob-token"));

    StoragePaths::SetRoot(base / "alice");
    EXPECT_EQ(Settings::GetString("auth_phone"), "+94771111111");
    EXPECT_EQ(SecureStore::Get("auth_refresh_token"), "alice-token");
    EXPECT_EQ(DeviceId::Get(), alice);

    // Everything of a profile lives under its folder.
    for (const fs::path& file :
         {StoragePaths::SettingsFile(), StoragePaths::SecureStoreFile(), DeviceId::DefaultPath()})
        EXPECT_EQ(file.string().rfind((base / "alice").string(), 0), 0u) << file;
    EXPECT_TRUE(fs::exists(base / "bob" / "data" / "carrom" / "device_id"));
}

}  // namespace
