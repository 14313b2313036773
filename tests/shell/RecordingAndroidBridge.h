#pragma once
// RecordingAndroidBridge: a scriptable Android for updater tests. It answers as a device
// of the chosen API level would, can be told to throw from any call, and records each call
// and every intent started.
#include <string>
#include <vector>

#include "platform/device/AndroidBridge.h"

namespace carrom::test {

struct RecordingAndroidBridge : AndroidBridge {
    int sdk = 30;
    bool mayInstall = true;  // what canRequestPackageInstalls() answers
    std::string packageName = "com.example.carrom";
    std::string permissionCheckError;  // non-empty: canRequestPackageInstalls() throws this
    std::string uriError;              // non-empty: getUriForFile() throws this
    std::string startError;            // non-empty: startActivity() throws this

    std::vector<std::string> calls;
    std::vector<AndroidIntent> started;
    std::string uriAuthority, uriPath;  // arguments of the last getUriForFile()

    bool IsAndroid() const override { return true; }
    int SDK_INT() const override { return sdk; }
    std::string getPackageName() const override { return packageName; }
    BridgeValue<bool> canRequestPackageInstalls() override {
        calls.push_back("canRequestPackageInstalls");
        if (!permissionCheckError.empty()) return BridgeValue<bool>::Error(permissionCheckError);
        return BridgeValue<bool>::Of(mayInstall);
    }
    BridgeValue<std::string> getUriForFile(const std::string& authority, const std::string& path) override {
        calls.push_back("getUriForFile");
        uriAuthority = authority;
        uriPath = path;
        if (!uriError.empty()) return BridgeValue<std::string>::Error(uriError);
        return BridgeValue<std::string>::Of("content://" + authority + "/updates/update.apk");
    }
    OpResult startActivity(const AndroidIntent& intent) override {
        calls.push_back("startActivity");
        if (!startError.empty()) return OpResult::Fail(startError);
        started.push_back(intent);
        return OpResult::Ok();
    }

    // Installs a fresh one as the app's bridge and returns it (owned by AndroidBridge).
    static RecordingAndroidBridge* Install() {
        auto bridge = std::make_unique<RecordingAndroidBridge>();
        RecordingAndroidBridge* raw = bridge.get();
        AndroidBridge::Set(std::move(bridge));
        return raw;
    }
};

}  // namespace carrom::test
