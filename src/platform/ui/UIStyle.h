/*
 * Holds the shared look as compile-time constants with no state; UIKit's default sizes and text
 * colour come from here, so changing a value also moves the layouts built on those defaults.
 */
#pragma once
// UIStyle: the game's palette and sizes for the standard widgets (canvas units).
#include "platform/render/Color.h"

namespace carrom::UIStyle {

inline constexpr Color Background = Color::Hex(0x162040);
inline constexpr Color BackgroundBottom = Color::Hex(0x0b1024);
inline constexpr Color Panel = Color::Hex(0x22305a);
inline constexpr Color PanelLight = Color::Hex(0x2d3e70);
inline constexpr Color Field = Color::Hex(0x141d3a);
inline constexpr Color FieldOutline = Color::Hex(0x3b4f86);
inline constexpr Color Accent = Color::Hex(0xffb23e);
inline constexpr Color AccentDark = Color::Hex(0xf0731d);
inline constexpr Color Success = Color::Hex(0x4cd964);
inline constexpr Color TextPrimary = Color::Hex(0xffffff);
inline constexpr Color TextSecondary = Color::Hex(0xaebbe0);
inline constexpr Color TextMuted = Color::Hex(0x6f7ea8);
// Black with a fourth component of 0.38, so what lies under it stays partly visible.
inline constexpr Color Shadow{0, 0, 0, 0.38f};

// UIKit's ButtonRow adds 20 to this for its default height, so 130 gives rows of 150.
inline constexpr float ButtonHeight = 130;
inline constexpr float FieldHeight = 116;
inline constexpr float Radius = 34;
inline constexpr float FontBody = 42;
inline constexpr float FontButton = 48;
inline constexpr float FontTitle = 64;

}  // namespace carrom::UIStyle
