#pragma once
// PanelDialogs: the shared dialogs a panel below the shell reaches — the information dialog,
// the confirm dialog and the busy overlay — handed in by the screen that builds the panel.
// A missing one is skipped: a panel works without it.
#include <functional>
#include <string>

namespace carrom {

struct PanelDialogs {
    std::function<void(const std::string& title, const std::string& message, const std::string& button)>
        showInfo;
    std::function<void(const std::string& title, const std::string& message, const std::string& confirmLabel,
                       std::function<void()> onConfirm)>
        confirm;                             // with a cancel button
    std::function<void(bool busy)> setBusy;  // counted: every true is matched by a false

    void Info(const std::string& title, const std::string& message, const std::string& button) const {
        if (showInfo) showInfo(title, message, button);
    }
    void Busy(bool on) const {
        if (setBusy) setBusy(on);
    }
};

}  // namespace carrom
