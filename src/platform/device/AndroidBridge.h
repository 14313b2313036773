#pragma once
// AndroidBridge: the Android calls the in-app updater makes, one virtual per Android
// method, so the updater itself stays free of any platform code. Each build links exactly
// one implementation file defining CreateAndroidBridge(): this desktop build links
// AndroidBridgeDesktop.cpp, which reports "not Android" and refuses every call; an Android
// build links its JNI implementation instead. Tests install a recording fake with Set().
#include <memory>
#include <string>

#include "platform/core/OpResult.h"

namespace carrom {

// android.content.Intent, as far as the updater builds one.
struct AndroidIntent {
    static constexpr const char* ACTION_VIEW = "android.intent.action.VIEW";
    static constexpr const char* ACTION_MANAGE_UNKNOWN_APP_SOURCES =
        "android.settings.MANAGE_UNKNOWN_APP_SOURCES";
    static constexpr int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;
    static constexpr int FLAG_ACTIVITY_NEW_TASK = 0x10000000;

    std::string action;
    std::string data;  // a URI, as Uri.parse reads it
    std::string type;  // MIME type; empty for none
    int flags = 0;

    void setDataAndType(std::string uri, std::string mimeType) {
        data = std::move(uri);
        type = std::move(mimeType);
    }
    void addFlags(int more) { flags |= more; }
};

// A value, or the message of the exception the Android call threw.
template <typename T>
struct BridgeValue {
    bool ok = false;
    T value{};
    std::string error;

    static BridgeValue Of(T v) { return {true, std::move(v), {}}; }
    static BridgeValue Error(std::string message) { return {false, T{}, std::move(message)}; }
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    virtual bool IsAndroid() const = 0;
    // android.os.Build$VERSION.SDK_INT; 0 when not on Android.
    virtual int SDK_INT() const = 0;
    // Context.getPackageName() of the current activity.
    virtual std::string getPackageName() const = 0;
    // Context.getPackageManager().canRequestPackageInstalls() of the current activity.
    virtual BridgeValue<bool> canRequestPackageInstalls() = 0;
    // FileProvider.getUriForFile(activity, authority, new java.io.File(path)).toString().
    virtual BridgeValue<std::string> getUriForFile(const std::string& authority, const std::string& path) = 0;
    // Activity.startActivity(intent) on the current activity.
    virtual OpResult startActivity(const AndroidIntent& intent) = 0;

    // The bridge in use: the one Set() installed, else this build's own.
    static AndroidBridge& Get();
    // Installs `bridge` (tests); nullptr goes back to this build's own.
    static void Set(std::unique_ptr<AndroidBridge> bridge);

    static constexpr const char* NotAndroid = "not Android";
};

// This build's implementation; defined by the one implementation file the build links.
std::unique_ptr<AndroidBridge> CreateAndroidBridge();

}  // namespace carrom
