#pragma once
// ReferAndEarnUI: the referral screen — the player's own code with copy and share (both go
// through the clipboard; no share sheet), how many friends signed up with it, the coins
// earned from them and the server's rule for the reward.
#include <optional>
#include <string>

#include "account/AccountPanelRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class Button;
class GameObject;
class Text;

class ReferAndEarnUI : public Component {
public:
    using CoroutinesEndWithObject = void;

    // "{code}" is replaced by the code; empty falls back to "Use my referral code {code}.".
    std::string shareMessage = "Play Carrom with me! Use my referral code {code} when you sign up.";
    static constexpr double ToastSeconds = 1.5;

    Ref<GameObject> panelRoot;  // defaults to this object
    Ref<Button> closeButton, copyButton, shareButton;
    Ref<Text> codeText, friendsInvitedText, rewardsEarnedText, ruleText;  // ruleText optional
    Ref<GameObject> copiedToast;                                          // optional
    Ref<GameObject> loadingLabel, errorLabel;

    void Open();
    void Close();
    void Refresh();
    void OnCopyClicked();
    void OnShareClicked();
    bool loading() const { return _loading; }
    const std::optional<ReferralSummary>& summary() const { return _summary; }

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> Load();
    void SetLoading(bool on);
    void Render();
    void SetActions(bool on);
    void ShowToast();
    Task<> HideToastLater();

    std::optional<ReferralSummary> _summary;
    bool _loading = false;
    CoroutineId _toast = 0;
    bool _toastRunning = false;
    Subscription _back;  // the back key closes the screen while it is open
};

// The screen over `root`, hidden until opened.
ReferAndEarnUI* BuildReferAndEarnPanel(GameObject* root);

}  // namespace carrom
