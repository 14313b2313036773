/*
 * Builds one reusable dialog and shows it with new texts and a new action each time. Show stores
 * the action and takes the back key; Confirm and Cancel both end in Close, which gives these up
 * and hides the dialog. Only Confirm runs the action.
 */
#include "shell/ConfirmDialog.h"

#include <utility>

#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "shell/PersistentCanvas.h"

namespace carrom {

ConfirmDialog* ConfirmDialog::Ensure() {
    if (Instance) return Instance;
    Canvas* canvas = UIFactory::CreateCanvas("ConfirmDialog", kSortingOrder);
    canvas->gameObject()->AddComponent<PersistentCanvas>();
    return canvas->gameObject()->AddComponent<ConfirmDialog>();
}

void ConfirmDialog::Awake() {
    // A later copy stops here, before it builds widgets or wires buttons.
    if (!ClaimInstance()) return;
    Build();
    if (confirmButton) confirmButton->onClick.Listen([this] { Confirm(); });
    if (cancelButton) cancelButton->onClick.Listen([this] { Cancel(); });
    // The dialog has just been built, so it is hidden until the first Show.
    Close();
}

void ConfirmDialog::OnDestroy() {
    ReleaseInstance();
}

void ConfirmDialog::Build() {
    UIKit::Modal modal = UIKit::ModalPanel(gameObject(), "Dialog", 900);
    root = modal.root;
    titleText = modal.title;
    messageText = modal.message;
    GameObject* row = UIKit::ButtonRow(modal.panel, "Buttons", 800);
    cancelButton = UIFactory::CreateButton(row, "Cancel", "Cancel", ButtonStyle::Ghost, {360, 120});
    confirmButton = UIFactory::CreateButton(row, "Confirm", "OK", ButtonStyle::Primary, {360, 120});
    confirmLabel = confirmButton->gameObject()->GetComponentInChildren<Text>(true);
}

// Calling this while the dialog is open replaces its contents, and the earlier action is dropped
// without running.
void ConfirmDialog::Show(const std::string& title, const std::string& message, const std::string& label,
                         std::function<void()> onConfirm, bool showCancel) {
    if (titleText) titleText->text = title;
    if (messageText) {
        messageText->text = message;
        UIKit::FitHeight(messageText.get(), 60);
    }
    if (confirmLabel) confirmLabel->text = label;
    // Set on every call, because the previous use may have left the button in the other state.
    if (cancelButton) cancelButton->gameObject()->SetActive(showCancel);
    _onConfirm = std::move(onConfirm);
    if (root) root->SetActive(true);
    // Back cancels a question; on a notice it is the dismiss button, whose action still runs.
    _back = BackKey::Layer([this, showCancel] { showCancel ? Cancel() : Confirm(); });
}

void ConfirmDialog::ShowInfo(const std::string& title, const std::string& message,
                             const std::string& dismissLabel) {
    // With no action, confirming merely closes the dialog.
    Show(title, message, dismissLabel, nullptr, false);
}

bool ConfirmDialog::isOpen() const {
    return root && root->activeSelf();
}

void ConfirmDialog::Confirm() {
    // Taken out first because Close clears _onConfirm. Running it after Close lets the action open
    // this same dialog again without the new one being hidden at once.
    auto action = std::exchange(_onConfirm, nullptr);
    Close();
    if (action) action();
}

void ConfirmDialog::Close() {
    _onConfirm = nullptr;
    // Releases the back key, so a hidden dialog no longer answers it.
    _back.Reset();
    if (root) root->SetActive(false);
}

}  // namespace carrom
