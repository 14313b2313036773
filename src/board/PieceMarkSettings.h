#pragma once
// PieceMarkSettings: the colour-blind setting. When on, the boards draw the pieces with marks
// that tell white, black and the queen apart without colour. Persisted across runs; a board
// reads it when it is built.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class Toggle;

class PieceMarkSettings {
public:
    static constexpr const char* Key = "settings_piece_marks_on";

    static bool On();  // missing = off
    // A new value is stored and saved at once, then announced; the same value does nothing.
    static void SetOn(bool on);
    static Event<bool>& OnChanged();
    static void Forget();  // the next read goes to the settings again
};

// A switch on screen bound to the setting while it is shown.
class PieceMarkToggle : public Component {
public:
    Ref<Toggle> toggle;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    Subscription _toggled;
};

}  // namespace carrom
