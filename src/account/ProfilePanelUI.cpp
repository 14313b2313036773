/*
 * Shows the player's profile and lets them change picture and names. BuildProfilePanel creates the
 * objects and fills the component's references, Start connects the buttons, and Open fills the
 * fields and follows profile changes until Close. Picking a picture only stores JPEG bytes in
 * _pendingAvatar and shows a preview; Save uploads those bytes first and sends the names
 * afterwards. Bank details take a separate path: RefreshBankDetails fetches them on Open and again
 * when the bank form calls back. _busy blocks a second Save and new picks while one is running.
 */
#include "account/ProfilePanelUI.h"

#include <algorithm>
#include <exception>

#include "account/AccountPictures.h"
#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "account/BankDetailsPanelUI.h"
#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/GalleryPicker.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {

namespace {

// Takes the image by value so that its pixel buffer can be handed to the texture instead of being
// copied here.
std::shared_ptr<Sprite> SpriteOf(DecodedImage image) {
    auto texture = Texture::FromPixels(image.width, image.height, std::move(image.pixels), "avatar_preview");
    return Sprite::Create(std::move(texture), 100.0f, Vector2{0.5f, 0.5f});
}

}  // namespace

void ProfilePanelUI::Start() {
    UIKit::OnClick(closeButton, this, &ProfilePanelUI::Close);
    UIKit::OnClick(editBankDetailsButton, this, &ProfilePanelUI::OnEditBankDetailsClicked);
    UIKit::OnClick(changePasswordButton, this, &ProfilePanelUI::OnChangePasswordClicked);
    UIKit::OnClick(saveButton, this, &ProfilePanelUI::OnSaveClicked);
    UIKit::OnClick(avatarButton, this, &ProfilePanelUI::OnAvatarClicked);
    // The button's visibility is decided once, here, so openChangePassword has to be assigned
    // before Start runs; setting it later does not bring the button back.
    if (Button* b = changePasswordButton.get())
        b->gameObject()->SetActive(static_cast<bool>(openChangePassword));
}

void ProfilePanelUI::Open() {
    if (GameObject* p = panelRoot.get()) p->SetActive(true);
    // A picture picked on an earlier visit but never saved is forgotten. Populate then replaces
    // its preview with the account's picture, provided a profile is loaded.
    _pendingAvatar.reset();
    if (AuthManager* auth = AuthManager::Instance) {
        Ref<ProfilePanelUI> self = this;
        // The callback holds a Ref and tests it, so it does nothing once the panel object is gone.
        // Close resets the subscription, and a change that arrives while the panel is hidden is
        // picked up by the Populate call in the next Open.
        _profileChanged = auth->OnProfileChanged.Subscribe([self] {
            if (self) self->Populate();
        });
    }
    Populate();
    UIKit::SetStatus(statusText.get(), "");
    StartCoroutine(RefreshBankDetails());
    _back = BackKey::Layer([self = Ref<ProfilePanelUI>(this)] {
        if (self) self->Close();
    });
}

void ProfilePanelUI::Close() {
    _back.Reset();
    if (GameObject* p = panelRoot.get()) p->SetActive(false);
    _profileChanged.Reset();
}

// Runs on Open and on each profile change while the panel is open. It overwrites whatever is typed
// in the name fields, so callers that need the typed text must read it first. Without a loaded
// profile it leaves the display as it is.
void ProfilePanelUI::Populate() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth || !auth->Profile()) return;
    const PlayerProfile& p = *auth->Profile();
    if (InputField* f = firstNameInput.get()) f->SetTextWithoutNotify(p.firstName);
    if (InputField* f = lastNameInput.get()) f->SetTextWithoutNotify(p.lastName);
    if (Text* t = usernameLabel.get()) t->text = p.username.empty() ? auth->Username() : p.username;
    if (Image* i = avatarImage.get())
        i->sprite = auth->AvatarSprite() ? auth->AvatarSprite() : avatarPlaceholder;
}

Task<> ProfilePanelUI::RefreshBankDetails() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) co_return;
    auto fetch = auth->GetBankDetailsStatus();
    std::optional<BankDetailsStatusDto> status = co_await fetch;
    // No status means the fetch gave no answer, which differs from having no bank details; writing
    // "Not on file" here would be wrong.
    if (!status) {
        Log::Warning("[Profile] bank details status unavailable — keeping previous display");
        co_return;
    }
    if (Text* t = bankDetailsText.get())
        t->text = status->hasApprovedDetails
                      ? status->bankName + " · " + status->bankBranch + " · " + status->bankAccountNumber
                      : "Not on file";
    // Approved details and a pending change are independent: the approved account stays on display
    // while a change waits. The edit button is hidden meanwhile, so a second change cannot be
    // started from this panel.
    const bool pending = status->HasPending();
    if (Button* b = editBankDetailsButton.get()) b->gameObject()->SetActive(!pending);
    if (Text* t = bankDetailsPendingText.get()) {
        t->gameObject()->SetActive(pending);
        if (pending) t->text = "Change awaiting admin approval";
    }
}

void ProfilePanelUI::OnEditBankDetailsClicked() {
    BankDetailsPanelUI* form = bankDetailsPanel.get();
    if (!form) return;
    Ref<ProfilePanelUI> self = this;
    // The form gets a callback that fetches the status again, so the text and the edit button
    // follow what the server then reports.
    form->Open([self] {
        if (self) self->StartCoroutine(self->RefreshBankDetails());
    });
}

void ProfilePanelUI::OnChangePasswordClicked() {
    if (openChangePassword) openChangePassword();
}

void ProfilePanelUI::OnAvatarClicked() {
    if (_busy) return;
    StartCoroutine(PickAvatar());
}

Task<> ProfilePanelUI::PickAvatar() {
    auto pick = GalleryPicker::Get().Pick("Select a profile picture", "image/*");
    PickResult path = co_await pick;
    // A pick that yields no path ends silently, and a picture chosen earlier stays pending.
    if (!path || path->empty()) co_return;
    UsePicked(*path);
}

void ProfilePanelUI::UsePicked(const std::string& path) {
    try {
        // The load limit is twice the output side but at least 256: the default 512 gives 1024,
        // while an output of 100 gives 256.
        const int limit = std::max(2 * avatarOutputSize, 256);
        account_pictures::Loaded loaded = account_pictures::LoadBounded(path, limit);
        if (!loaded.image) {
            Log::Warning("[Profile] Couldn't load the picked picture: {}",
                         account_pictures::Describe(loaded.problem));
            UIKit::SetStatus(statusText.get(), "Couldn't load that image", UIKit::Tone::Error);
            return;
        }
        DecodedImage square = account_pictures::CropToSquare(*loaded.image, avatarOutputSize);
        loaded.image.reset();  // the full picture goes as soon as the square is made
        std::string jpeg = square.EncodeJpeg(avatarJpegQuality);
        // An empty string counts as a failed encode. _pendingAvatar is assigned only after this
        // check, so an unusable picture does not displace one picked before it.
        if (jpeg.empty()) {
            UIKit::SetStatus(statusText.get(), "Couldn't process that image", UIKit::Tone::Error);
            return;
        }
        _pendingAvatar = std::move(jpeg);
        _pendingContentType = "image/jpeg";
        // The square is given away here, so it must already have been encoded; the preview and the
        // upload come from the same crop.
        ShowAvatarSprite(SpriteOf(std::move(square)));
        UIKit::SetStatus(statusText.get(), "Image selected — tap Save to upload");
    } catch (const std::exception& e) {
        // Exceptions from loading, cropping or encoding become a status message here instead of
        // leaving through the PickAvatar coroutine.
        Log::Error("[Profile] Image pick failed: {}", e.what());
        UIKit::SetStatus(statusText.get(), "Couldn't process that image", UIKit::Tone::Error);
    }
}

void ProfilePanelUI::ShowAvatarSprite(std::shared_ptr<Sprite> sprite) {
    _ownedPreview = std::move(sprite);  // the previous preview is released here
    if (Image* i = avatarImage.get()) {
        i->sprite = _ownedPreview;
        // The sprite is a square crop and the picture area is square too, so filling it does not
        // distort the image.
        i->preserveAspect = false;
    }
}

void ProfilePanelUI::OnSaveClicked() {
    if (_busy) return;
    StartCoroutine(Save());
}

// Saves in two steps, picture then names, and stops after the first if it fails. If the upload
// works but the names are refused, the picture is no longer pending, so the next Save sends the
// names alone.
Task<> ProfilePanelUI::Save() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        UIKit::SetStatus(statusText.get(), "Not signed in", UIKit::Tone::Error);
        co_return;
    }
    // Read before the upload: its profile change refills the fields from the server's copy.
    auto read = [](const Ref<InputField>& f) { return f ? account_text::Trim(f->text()) : std::string(); };
    // An input that is not set reads as an empty name.
    std::string first = read(firstNameInput), last = read(lastNameInput);
    _busy = true;
    if (Button* b = saveButton.get()) b->interactable = false;
    UIKit::SetStatus(statusText.get(), "Saving...");
    bool avatarFailed = false;
    if (_pendingAvatar) {
        auto upload = auth->UploadAvatar(*_pendingAvatar, _pendingContentType);
        OpResult r = co_await upload;
        if (!r.ok) {
            UIKit::SetStatus(statusText.get(), "Avatar upload failed: " + r.message, UIKit::Tone::Error);
            avatarFailed = true;  // kept, so the next Save tries again
        } else {
            _pendingAvatar.reset();
        }
    }
    // After a failed upload the names are not sent, so a "Saved!" message cannot replace the
    // upload error. The next Save reads the fields afresh.
    if (!avatarFailed) {
        auto names = auth->UpdateNames(std::move(first), std::move(last));
        OpResult r = co_await names;
        if (r.ok)
            UIKit::SetStatus(statusText.get(), "Saved!", UIKit::Tone::Success);
        else
            UIKit::SetStatus(statusText.get(), "Couldn't save name: " + r.message, UIKit::Tone::Error);
    }
    // Failed steps fall through to here rather than returning early; leaving with _busy set would
    // keep the button disabled and make later taps do nothing.
    _busy = false;
    if (Button* b = saveButton.get()) b->interactable = true;
}

// ---- The panel's objects ----

ProfilePanelUI* BuildProfilePanel(GameObject* root, BankDetailsPanelUI* bankDetails) {
    constexpr float kWide = 1000;
    Image* back = UIFactory::CreatePanel(root, "ProfilePanel", UIStyle::Background, 0);
    back->GetComponent<RectTransform>()->Stretch();
    back->gradient = true;
    back->gradientColor = UIStyle::BackgroundBottom;
    GameObject* panel = back->gameObject();
    GameObject* host = GameObject::Create("ProfilePanelUI", root);
    // The component stays inactive until its references are filled, since Start connects the
    // buttons it finds in them.
    host->SetActive(false);
    auto* ui = host->AddComponent<ProfilePanelUI>();
    ui->panelRoot = panel;
    ui->bankDetailsPanel = bankDetails;

    UIKit::HeaderBar bar =
        UIKit::Header(panel, "Header", "Profile", true, ArtSprites::Get(art::IconBack), 160);
    ui->closeButton = bar.back;

    auto* colRect = UIFactory::CreateRect(panel, "Column", {kWide, 0});
    // The column hangs from the top centre, 200 down. Its height starts at 0 because
    // fitContentHeight makes it grow with its rows.
    colRect->Place({0.5f, 1}, {0, -200}, {kWide, 0});
    auto* v = colRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = 22;
    v->fitContentHeight = true;
    v->childControlWidth = false;
    GameObject* col = colRect->gameObject();

    auto* avatarRow = UIFactory::CreateRect(col, "AvatarRow", {kWide, 340});
    Image* ring =
        UIFactory::CreateImage(avatarRow->gameObject(), "Avatar", ArtSprites::Get(art::UiCircle), {300, 300});
    UIKit::Put(ring, {0.5f, 0.5f}, {0, 20}, {300, 300});
    ring->color = UIStyle::Accent;
    auto* avatarButton = ring->gameObject()->AddComponent<Button>();
    avatarButton->targetGraphic = ring;
    avatarButton->pressedScale = 0.97f;
    ui->avatarButton = avatarButton;
    ui->avatarPlaceholder = ArtSprites::Get(art::AvatarSprite(0));
    // At 280 inside the 300 ring, the picture leaves a rim of 10 on each side.
    Image* picture = UIFactory::CreateImage(ring->gameObject(), "Picture", ui->avatarPlaceholder, {280, 280});
    UIKit::Put(picture, {0.5f, 0.5f}, {0, 0}, {280, 280});
    // The button sits on the ring behind, so the picture must let taps through to it.
    picture->raycastTarget = false;
    picture->circular = true;  // inside the round frame
    ui->avatarImage = picture;
    UIKit::Label(avatarRow->gameObject(), "Hint", "Tap the picture to change it", 32, {0, -155}, {700, 44},
                 TextAnchor::MiddleCenter, UIStyle::TextSecondary);

    ui->usernameLabel = UIKit::Label(col, "Username", "", 52, {0, 0}, {kWide, 70}, TextAnchor::MiddleCenter,
                                     UIStyle::TextPrimary, true);
    ui->firstNameInput = UIKit::Field(col, "FirstName", "First name", "Your first name").field;
    ui->lastNameInput = UIKit::Field(col, "LastName", "Last name", "Your last name").field;
    ui->statusText = UIKit::FormStatus(col, "Status", kWide);
    ui->saveButton = UIKit::PrimaryButton(col, "Save", "Save");

    GameObject* bank = UIKit::Card(col, "Bank", "Bank details", kWide);
    ui->bankDetailsText = UIKit::StatusLine(bank, "Details", "Not on file", 900);
    ui->bankDetailsPendingText = UIKit::StatusLine(bank, "Pending", "Change awaiting admin approval", 900);
    ui->bankDetailsPendingText->color = UIStyle::Accent;
    // Hidden until RefreshBankDetails learns that a change is pending.
    ui->bankDetailsPendingText->gameObject()->SetActive(false);
    ui->editBankDetailsButton = UIKit::SecondaryButton(bank, "Edit", "Edit Bank Details", 900);
    ui->changePasswordButton = UIKit::SecondaryButton(col, "ChangePassword", "Change Password");

    // Only the panel is hidden. The component's own object lies beside it and stays active, so
    // Open can be called on a live component.
    panel->SetActive(false);
    host->SetActive(true);
    return ui;
}

}  // namespace carrom
