/*
 * Holds one on/off value in a cache that stays empty until the first read loads it from Settings.
 * A real change goes to the cache, then to Settings, then to listeners, so a listener that calls
 * On() sees the new value.
 */
#include "board/PieceMarkSettings.h"

#include <optional>

#include "platform/storage/Settings.h"
#include "platform/ui/Toggle.h"

namespace carrom {
namespace {

std::optional<bool>& Value() {
    static std::optional<bool> v;
    return v;
}

}  // namespace

bool PieceMarkSettings::On() {
    if (!Value()) Value() = Settings::GetInt(Key, 0) == 1;
    return *Value();
}

void PieceMarkSettings::SetOn(bool on) {
    if (On() == on) return;
    Value() = on;
    Settings::SetInt(Key, on ? 1 : 0);
    Settings::Save();
    OnChanged().Raise(on);
}

Event<bool>& PieceMarkSettings::OnChanged() {
    static Event<bool> e;
    return e;
}

void PieceMarkSettings::Forget() {
    Value().reset();
}

void PieceMarkToggle::OnEnable() {
    if (Toggle* t = toggle.get()) {
        // Setting the state silently and before subscribing keeps the opening sync from coming
        // back as a change by the user.
        t->SetIsOnWithoutNotify(PieceMarkSettings::On());
        _toggled = t->onValueChanged.Subscribe([](bool on) { PieceMarkSettings::SetOn(on); });
    }
}

void PieceMarkToggle::OnDisable() {
    _toggled.Reset();
}

}  // namespace carrom
