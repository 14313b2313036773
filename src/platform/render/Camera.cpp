/*
 * Keeps a shared list of enabled cameras and converts between world units and window pixels.
 * Enabling appends a camera and disabling removes it, so main() falls back to the one enabled
 * earliest. The two conversions use the same scale and rotation, so they undo each other.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"

namespace carrom {
namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> all;
    return all;
}
Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Camera* Camera::main() {
    auto& all = Registry();
    for (Camera* c : all)
        if (c->gameObject()->tag == "MainCamera") return c;
    return all.empty() ? nullptr : all.front();
}

void Camera::OnEnable() {
    Registry().push_back(this);
}

void Camera::OnDisable() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width) / std::max(1, Screen::height);
}

float Camera::pixelsPerUnit() const {
    return static_cast<float>(Screen::height) / (2.0f * std::max(1e-4f, orthographicSize));
}

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    // Turning by the negative angle cancels the camera's own rotation, and y is subtracted below
    // because pixels grow downwards. With height 960 and size 5 the scale is 96, so a point 1 unit
    // above an unturned camera lands at y = 384.
    Vector2 local = Rotate(world - transform().position().xy(), -transform().eulerZ());
    float ppu = pixelsPerUnit();
    return {Screen::width * 0.5f + local.x * ppu, Screen::height * 0.5f - local.y * ppu};
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
    float ppu = pixelsPerUnit();
    Vector2 local{(screen.x - Screen::width * 0.5f) / ppu, (Screen::height * 0.5f - screen.y) / ppu};
    return transform().position().xy() + Rotate(local, transform().eulerZ());
}

}  // namespace carrom
