#pragma once
// AndroidBridge: the few Android services the in-app updater needs, behind an interface.
// This desktop build reports "not Android" and refuses every Android-only call; an Android
// port installs its own implementation with Set().
#include <memory>
#include <string>

#include "platform/core/OpResult.h"

namespace carrom {

// An Android intent, as far as the updater builds one.
struct AndroidIntent {
    std::string action;  // e.g. "android.intent.action.VIEW"
    std::string data;    // a URI
    std::string type;    // MIME type, may be empty
    int flags = 0;

    static constexpr int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;
    static constexpr int FLAG_ACTIVITY_NEW_TASK = 0x10000000;
};

// A value, or the message of the error the platform raised.
template <typename T>
struct BridgeValue {
    bool ok = false;
    T value{};
    std::string error;
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    virtual bool IsAndroid() const = 0;
    // Build.VERSION.SDK_INT; 0 when not on Android.
    virtual int SdkInt() const = 0;
    // Context.getPackageName().
    virtual std::string PackageName() const = 0;
    // PackageManager.canRequestPackageInstalls() of the current activity.
    virtual BridgeValue<bool> CanRequestPackageInstalls() = 0;
    // FileProvider.getUriForFile(activity, authority, new File(path)).toString().
    virtual BridgeValue<std::string> FileProviderUri(const std::string& authority,
                                                     const std::string& path) = 0;
    // Activity.startActivity(intent).
    virtual OpResult StartActivity(const AndroidIntent& intent) = 0;

    // The unknown-sources settings page of this app.
    OpResult OpenUnknownSourcesSettings();
    // The package installer for a content URI of an .apk file.
    OpResult StartInstallIntent(const std::string& contentUri);

    // The bridge of this build (the desktop one unless Set installed another).
    static AndroidBridge& Get();
    // Installs `bridge` (an Android port, tests); nullptr goes back to the desktop bridge.
    static void Set(std::unique_ptr<AndroidBridge> bridge);
};

class DesktopAndroidBridge : public AndroidBridge {
public:
    bool IsAndroid() const override { return false; }
    int SdkInt() const override { return 0; }
    std::string PackageName() const override { return {}; }
    BridgeValue<bool> CanRequestPackageInstalls() override { return {false, false, kNotAndroid}; }
    BridgeValue<std::string> FileProviderUri(const std::string&, const std::string&) override {
        return {false, {}, kNotAndroid};
    }
    OpResult StartActivity(const AndroidIntent&) override { return OpResult::Fail(kNotAndroid); }

    static constexpr const char* kNotAndroid = "not Android";
};

}  // namespace carrom
