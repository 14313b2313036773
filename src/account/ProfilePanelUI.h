#pragma once
// ProfilePanelUI: the player's profile — the avatar (tap to pick a new picture), first and
// last names, the username, the approved bank details with their edit button, and the
// password change. A picked picture is cropped to a square and uploaded on Save.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/PanelDialogs.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class BankDetailsPanelUI;
class Button;
class GameObject;
class Image;
class InputField;
class Sprite;
class Text;

class ProfilePanelUI : public Component {
public:
    using CoroutinesEndWithObject = void;

    int avatarOutputSize = 512;  // side of the uploaded square, pixels
    int avatarJpegQuality = 85;  // 1..100

    Ref<GameObject> panelRoot;
    Ref<Image> avatarImage;
    std::shared_ptr<Sprite> avatarPlaceholder;
    Ref<Button> avatarButton;
    Ref<InputField> firstNameInput, lastNameInput;
    Ref<Text> usernameLabel, statusText, bankDetailsText, bankDetailsPendingText;
    Ref<Button> saveButton, closeButton, editBankDetailsButton, changePasswordButton;
    Ref<BankDetailsPanelUI> bankDetailsPanel;
    std::function<void()> openChangePassword;  // the password panel; unset hides the button

    void Open();
    void Close();
    void OnAvatarClicked();
    void OnSaveClicked();
    void OnEditBankDetailsClicked();
    void OnChangePasswordClicked();
    bool busy() const { return _busy; }

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    void Populate();
    Task<> RefreshBankDetails();
    Task<> PickAvatar();
    void UsePicked(const std::string& path);
    Task<> Save();
    void ShowAvatarSprite(std::shared_ptr<Sprite> sprite);

    std::optional<std::string> _pendingAvatar;  // JPEG bytes not yet uploaded
    std::string _pendingContentType = "image/jpeg";
    bool _busy = false;
    std::shared_ptr<Sprite> _ownedPreview;
    Subscription _profileChanged;
    Subscription _back;  // the back key closes the panel while it is open
};

ProfilePanelUI* BuildProfilePanel(GameObject* root, BankDetailsPanelUI* bankDetails);

}  // namespace carrom
