// The desktop build's Android bridge: there is no Android here, so every call fails with
// "not Android" and the updater falls back to the store page.
#include "platform/device/AndroidBridge.h"

namespace carrom {
namespace {

class DesktopAndroidBridge final : public AndroidBridge {
public:
    bool IsAndroid() const override { return false; }
    int SDK_INT() const override { return 0; }
    std::string getPackageName() const override { return {}; }
    BridgeValue<bool> canRequestPackageInstalls() override { return BridgeValue<bool>::Error(NotAndroid); }
    BridgeValue<std::string> getUriForFile(const std::string&, const std::string&) override {
        return BridgeValue<std::string>::Error(NotAndroid);
    }
    OpResult startActivity(const AndroidIntent&) override { return OpResult::Fail(NotAndroid); }
};

}  // namespace

std::unique_ptr<AndroidBridge> CreateAndroidBridge() {
    return std::make_unique<DesktopAndroidBridge>();
}

}  // namespace carrom
