#pragma once
// ConfirmDialog: the one confirm/info dialog of the app. It lives for the whole process on its
// own top-most canvas, so a dialog shown just before a screen change stays up over the next
// screen. A later copy destroys itself.
//
//   ConfirmDialog::Ensure()->Show("Delete account?", "This cannot be undone.", "Delete",
//                                 [] { /* delete */ }, true);
//   ConfirmDialog::Instance->ShowInfo("Signed In Elsewhere", "…", "OK");
#include <functional>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class Button;
class Text;

class ConfirmDialog : public SingleInstance<ConfirmDialog> {
public:
    static constexpr int kSortingOrder = 900;  // over every screen and the busy overlay

    Ref<GameObject> root;  // the dimmed layer with the dialog
    Ref<Text> titleText;
    Ref<Text> messageText;
    Ref<Button> confirmButton;
    Ref<Text> confirmLabel;
    Ref<Button> cancelButton;

    // The instance, made on its persistent canvas when there is none.
    static ConfirmDialog* Ensure();

    void Show(const std::string& title, const std::string& message, const std::string& confirmLabel,
              std::function<void()> onConfirm, bool showCancel);
    void ShowInfo(const std::string& title, const std::string& message, const std::string& dismissLabel);
    bool isOpen() const;

    // What the buttons do.
    void Confirm();
    void Cancel() { Close(); }

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    void Build();
    void Close();
    std::function<void()> _onConfirm;
    Subscription _back;  // the back key answers the open dialog before anything under it
};

}  // namespace carrom
