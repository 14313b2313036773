/*
 * Checks the process-wide Android bridge as a desktop build sees it, its replacement by a test
 * double, and the plain data held in an intent. The first test needs the build's own bridge in
 * place, so a test that installs another must remove it again.
 */
#include "platform/device/AndroidBridge.h"

#include <gtest/gtest.h>

namespace carrom {
namespace {

TEST(AndroidBridgeTest, TheDesktopReportsNotAndroidAndRefusesAndroidCalls) {
    AndroidBridge& b = AndroidBridge::Get();
    EXPECT_FALSE(b.IsAndroid());
    EXPECT_EQ(b.SDK_INT(), 0);
    EXPECT_FALSE(b.canRequestPackageInstalls().ok);
    EXPECT_EQ(b.canRequestPackageInstalls().error, "not Android");
    EXPECT_FALSE(b.getUriForFile("x.fileprovider", "/tmp/update.apk").ok);
    AndroidIntent view;
    view.action = AndroidIntent::ACTION_VIEW;
    EXPECT_EQ(b.startActivity(view).message, "not Android");
}

// Answers like an Android device, with values that differ from the desktop's false and 0, so a
// result shows which bridge was asked.
struct OtherBridge : AndroidBridge {
    bool IsAndroid() const override { return true; }
    int SDK_INT() const override { return 30; }
    std::string getPackageName() const override { return "com.example.carrom"; }
    BridgeValue<bool> canRequestPackageInstalls() override { return BridgeValue<bool>::Of(true); }
    BridgeValue<std::string> getUriForFile(const std::string&, const std::string&) override { return {}; }
    OpResult startActivity(const AndroidIntent&) override { return OpResult::Ok(); }
};

TEST(AndroidBridgeTest, AnInstalledBridgeReplacesTheBuildsOwnUntilRemoved) {
    AndroidBridge::Set(std::make_unique<OtherBridge>());
    EXPECT_TRUE(AndroidBridge::Get().IsAndroid());
    EXPECT_EQ(AndroidBridge::Get().SDK_INT(), 30);
    // Passing null brings the build's own bridge back; without this the double would stay
    // installed for later tests.
    AndroidBridge::Set(nullptr);
    EXPECT_FALSE(AndroidBridge::Get().IsAndroid());
}

TEST(AndroidBridgeTest, IntentsCollectFlagsAndKeepDataWithItsType) {
    AndroidIntent i;
    i.setDataAndType("content://a/b.apk", "application/vnd.android.package-archive");
    i.addFlags(AndroidIntent::FLAG_GRANT_READ_URI_PERMISSION);
    i.addFlags(AndroidIntent::FLAG_ACTIVITY_NEW_TASK);
    EXPECT_EQ(i.data, "content://a/b.apk");
    EXPECT_EQ(i.type, "application/vnd.android.package-archive");
    // Both flags must survive: 0x10000000 for the new task combined with 0x00000001 for the read
    // grant.
    EXPECT_EQ(i.flags, 0x10000001);
}

}  // namespace
}  // namespace carrom
