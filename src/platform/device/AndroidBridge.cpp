#include "platform/device/AndroidBridge.h"

namespace carrom {

namespace {
std::unique_ptr<AndroidBridge>& Installed() {
    static std::unique_ptr<AndroidBridge> bridge;
    return bridge;
}
}  // namespace

AndroidBridge& AndroidBridge::Get() {
    static DesktopAndroidBridge desktop;
    return Installed() ? *Installed() : desktop;
}

void AndroidBridge::Set(std::unique_ptr<AndroidBridge> bridge) {
    Installed() = std::move(bridge);
}

OpResult AndroidBridge::OpenUnknownSourcesSettings() {
    if (!IsAndroid()) return OpResult::Fail(DesktopAndroidBridge::kNotAndroid);
    return StartActivity({"android.settings.MANAGE_UNKNOWN_APP_SOURCES", "package:" + PackageName(), "", 0});
}

OpResult AndroidBridge::StartInstallIntent(const std::string& contentUri) {
    if (!IsAndroid()) return OpResult::Fail(DesktopAndroidBridge::kNotAndroid);
    return StartActivity(
        {"android.intent.action.VIEW", contentUri, "application/vnd.android.package-archive",
         AndroidIntent::FLAG_GRANT_READ_URI_PERMISSION | AndroidIntent::FLAG_ACTIVITY_NEW_TASK});
}

}  // namespace carrom
