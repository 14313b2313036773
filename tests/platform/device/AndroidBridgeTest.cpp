#include "platform/device/AndroidBridge.h"

#include <gtest/gtest.h>

#include <vector>

namespace carrom {
namespace {

TEST(AndroidBridgeTest, TheDesktopReportsNotAndroidAndRefusesAndroidCalls) {
    AndroidBridge& b = AndroidBridge::Get();
    EXPECT_FALSE(b.IsAndroid());
    EXPECT_EQ(b.SdkInt(), 0);
    EXPECT_FALSE(b.CanRequestPackageInstalls().ok);
    EXPECT_EQ(b.CanRequestPackageInstalls().error, "not Android");
    EXPECT_FALSE(b.FileProviderUri("x.fileprovider", "/tmp/update.apk").ok);
    EXPECT_FALSE(b.OpenUnknownSourcesSettings().ok);
    EXPECT_FALSE(b.StartInstallIntent("content://x/update.apk").ok);
}

struct RecordingBridge : AndroidBridge {
    bool IsAndroid() const override { return true; }
    int SdkInt() const override { return 30; }
    std::string PackageName() const override { return "com.example.carrom"; }
    BridgeValue<bool> CanRequestPackageInstalls() override { return {true, true, {}}; }
    BridgeValue<std::string> FileProviderUri(const std::string&, const std::string&) override { return {}; }
    OpResult StartActivity(const AndroidIntent& intent) override {
        started->push_back(intent);
        return OpResult::Ok();
    }
    std::vector<AndroidIntent>* started;
};

TEST(AndroidBridgeTest, BuildsTheSettingsAndInstallerIntents) {
    std::vector<AndroidIntent> started;
    auto bridge = std::make_unique<RecordingBridge>();
    bridge->started = &started;
    AndroidBridge::Set(std::move(bridge));
    EXPECT_TRUE(AndroidBridge::Get().OpenUnknownSourcesSettings().ok);
    EXPECT_TRUE(
        AndroidBridge::Get().StartInstallIntent("content://com.example.carrom.fileprovider/u/update.apk").ok);
    AndroidBridge::Set(nullptr);
    EXPECT_FALSE(AndroidBridge::Get().IsAndroid());

    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].action, "android.settings.MANAGE_UNKNOWN_APP_SOURCES");
    EXPECT_EQ(started[0].data, "package:com.example.carrom");
    EXPECT_EQ(started[1].action, "android.intent.action.VIEW");
    EXPECT_EQ(started[1].data, "content://com.example.carrom.fileprovider/u/update.apk");
    EXPECT_EQ(started[1].type, "application/vnd.android.package-archive");
    EXPECT_EQ(started[1].flags, 0x10000001);
}

}  // namespace
}  // namespace carrom
