/*
 * Chooses the bridge callers get: an installed one takes precedence over the build's own, which is
 * created on the first Get() and then kept.
 */
#include "platform/device/AndroidBridge.h"

namespace carrom {
namespace {
std::unique_ptr<AndroidBridge>& Installed() {
    static std::unique_ptr<AndroidBridge> bridge;
    return bridge;
}
}  // namespace

AndroidBridge& AndroidBridge::Get() {
    static const std::unique_ptr<AndroidBridge> own = CreateAndroidBridge();
    return Installed() ? *Installed() : *own;
}

void AndroidBridge::Set(std::unique_ptr<AndroidBridge> bridge) {
    Installed() = std::move(bridge);
}

}  // namespace carrom
