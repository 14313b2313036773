// Builds the "Login" screen: brand, one card per panel in a column with the shared status
// line under it, and the busy overlay. Object names are the automation paths
// (docs/automation.md).
#include "account/LoginScene.h"

#include "account/AuthManager.h"
#include "account/LoginUI.h"
#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {
namespace {

// A card of 980 in the 1080-wide layout leaves 50 at each side, and contents of 880 leave another
// 50 inside the card. The button widths below are worked out from kInner.
constexpr float kCardWidth = 980;
constexpr float kInner = 880;

using Handler = void (LoginUI::*)();

// The listener holds a Ref and tests it on each click, so a click after the LoginUI has gone does
// nothing. The button itself must not be null.
void Bind(Button* button, LoginUI* ui, Handler handler) {
    Ref<LoginUI> target = ui;
    button->onClick.Listen([target, handler] {
        if (target) (target.get()->*handler)();
    });
}

// Enter in the last field of a panel submits it, as its main button would.
void SubmitOnEnter(InputField* field, LoginUI* ui, Handler handler) {
    Ref<LoginUI> target = ui;
    // The handlers take no argument, so the submitted text is ignored here.
    field->onSubmit.Listen([target, handler](const std::string&) {
        if (target) (target.get()->*handler)();
    });
}

void Background(GameObject* root) {
    Image* back =
        UIFactory::CreateImage(root, "Background", ArtSprites::Get(art::UiBackground), {1080, 1920});
    back->GetComponent<RectTransform>()->Stretch();
    back->preserveAspect = false;
    // A full-screen image that took raycasts could catch touches meant for other controls.
    back->raycastTarget = false;
}

// The offset of 50 and the height of 330 come to 380, just short of the 400 where Build starts the
// column. A taller brand means moving the column too.
void Brand(GameObject* root) {
    auto* brand = UIFactory::CreateRect(root, "Brand", {1080, 330});
    brand->Place({0.5f, 1}, {0, -50}, {1080, 330});
    GameObject* g = brand->gameObject();
    UIKit::Picture(g, "CoinBlack", ArtSprites::Get(art::CoinBlack), {-95, 90}, {130, 130});
    UIKit::Picture(g, "CoinWhite", ArtSprites::Get(art::CoinWhite), {95, 90}, {130, 130});
    // Made after the coins so that it is drawn over them: the coins begin 30 from the centre and
    // this picture reaches 75, an overlap of 45 on each side.
    UIKit::Picture(g, "Queen", ArtSprites::Get(art::Queen), {0, 110}, {150, 150});
    UIKit::Label(g, "Title", "CARROM", 104, {0, -45}, {900, 130}, TextAnchor::MiddleCenter, UIStyle::Accent,
                 true);
    UIKit::Label(g, "Tagline", "Flick, pocket, win.", 40, {0, -130}, {900, 56}, TextAnchor::MiddleCenter,
                 UIStyle::TextSecondary);
}

// The name becomes part of the automation path. Names such as "Phone" and "Actions" recur in
// several panels and are told apart by the card above them.
GameObject* Panel(GameObject* column, const std::string& name, const std::string& title) {
    return UIKit::Card(column, name, title, kCardWidth);
}

// Hands back the input itself rather than the labelled group around it, since LoginUI stores and
// reads the input.
InputField* FieldIn(GameObject* card, const std::string& name, const std::string& label,
                    const std::string& placeholder, ContentType type = ContentType::Standard) {
    return UIKit::Field(card, name, label, placeholder, type, kInner).field;
}

// A row with a secondary action on the left and the panel's main action on the right.
Button* Actions(GameObject* card, LoginUI* ui, const std::string& backLabel, Handler back,
                const std::string& mainName, const std::string& mainLabel, Handler main) {
    // The widths fill the row exactly: 320 + 30 + 530 = 880, so a change to one needs a change to
    // another.
    GameObject* row = UIKit::ButtonRow(card, "Actions", kInner, 30);
    Bind(UIFactory::CreateButton(row, "Back", backLabel, ButtonStyle::Ghost, {320, UIStyle::ButtonHeight}),
         ui, back);
    Button* go =
        UIFactory::CreateButton(row, mainName, mainLabel, ButtonStyle::Primary, {530, UIStyle::ButtonHeight});
    Bind(go, ui, main);
    return go;
}

void LoginPanel(GameObject* column, LoginUI* ui) {
    GameObject* card = Panel(column, "LoginPanel", "Sign in");
    ui->loginPanel = card;
    ui->loginPhoneInput = FieldIn(card, "Phone", "Mobile number", "077 123 4567");
    ui->loginPasswordInput = FieldIn(card, "Password", "Password", "Your password", ContentType::Password);
    // The field must be stored first, because SubmitOnEnter uses the pointer without a null check.
    // Enter and the button share one handler, so both run the same steps.
    SubmitOnEnter(ui->loginPasswordInput.get(), ui, &LoginUI::OnLoginClicked);
    Bind(UIKit::PrimaryButton(card, "SignIn", "Sign In", kInner), ui, &LoginUI::OnLoginClicked);
    // Two buttons of 425 and the gap of 30 fill the 880.
    GameObject* links = UIKit::ButtonRow(card, "Links", kInner, 30);
    Button* forgot =
        UIFactory::CreateButton(links, "ForgotPassword", "Forgot password?", ButtonStyle::Ghost, {425, 110});
    forgot->gameObject()->GetComponentInChildren<Text>()->wrap = false;  // shrinks to one line instead
    Bind(forgot, ui, &LoginUI::ShowForgotPassword);
    Bind(UIFactory::CreateButton(links, "Register", "Create account", ButtonStyle::Secondary, {425, 110}), ui,
         &LoginUI::ShowRegister);
}

void RegisterPanel(GameObject* column, LoginUI* ui) {
    GameObject* card = Panel(column, "RegisterPanel", "Create your account");
    ui->registerPanel = card;
    ui->registerPhoneInput = FieldIn(card, "Phone", "Mobile number", "077 123 4567");
    ui->registerUsernameInput = FieldIn(card, "Username", "Username", "How other players see you");
    ui->registerPasswordInput =
        FieldIn(card, "Password", "Password", "At least 6 characters", ContentType::Password);
    ui->registerPasswordConfirmInput =
        FieldIn(card, "ConfirmPassword", "Confirm password", "Type it again", ContentType::Password);
    ui->registerReferralCodeInput =
        FieldIn(card, "ReferralCode", "Referral code (optional)", "From a friend");
    // No field of this panel submits on Enter; registration starts from this button.
    Actions(card, ui, "Back", &LoginUI::ShowLogin, "SendCode", "Send Code", &LoginUI::OnRegisterClicked);
}

void ForgotPasswordPanel(GameObject* column, LoginUI* ui) {
    GameObject* card = Panel(column, "ForgotPasswordPanel", "Reset your password");
    ui->forgotPasswordPanel = card;
    Text* hint = UIFactory::CreateText(card, "Hint", "We'll text a code to the number of your account.", 36,
                                       TextAnchor::MiddleLeft, UIStyle::TextSecondary);
    hint->GetComponent<RectTransform>()->sizeDelta = {kInner, 60};
    // The width has to be set before this call, since the height of wrapped text depends on it.
    UIKit::FitHeight(hint);
    ui->forgotPhoneInput = FieldIn(card, "Phone", "Mobile number", "077 123 4567");
    SubmitOnEnter(ui->forgotPhoneInput.get(), ui, &LoginUI::OnForgotPasswordSubmitClicked);
    Actions(card, ui, "Back", &LoginUI::ShowLogin, "SendCode", "Send Code",
            &LoginUI::OnForgotPasswordSubmitClicked);
}

// One panel serves both registration and password reset. LoginUI knows which of them is running,
// so the panel asks it whenever the way back depends on that.
void OtpPanel(GameObject* column, LoginUI* ui) {
    GameObject* card = Panel(column, "OtpPanel", "Enter the code");
    ui->otpPanel = card;
    Text* target =
        UIFactory::CreateText(card, "Target", "", 38, TextAnchor::MiddleLeft, UIStyle::TextPrimary);
    target->GetComponent<RectTransform>()->sizeDelta = {kInner, 60};
    // With wrapping off and best fit on, a long text shrinks to stay on one line.
    target->wrap = false;
    target->bestFit = true;
    ui->otpTargetText = target;
    InputField* code = FieldIn(card, "Code", "6-digit code", "123456", ContentType::DigitsOnly);
    // Goes with the "6-digit code" label and the six-digit placeholder; a different code length
    // means changing all three.
    code->characterLimit = 6;
    ui->otpCodeInput = code;
    SubmitOnEnter(code, ui, &LoginUI::OnVerifyOtpClicked);
    Bind(UIKit::PrimaryButton(card, "Verify", "Verify", kInner), ui, &LoginUI::OnVerifyOtpClicked);
    GameObject* row = UIKit::ButtonRow(card, "Links", kInner, 30);
    Ref<LoginUI> target_ui = ui;
    // Bind takes one fixed handler, but this destination is known only at the moment of the click,
    // so the button gets its own listener.
    UIFactory::CreateButton(row, "Back", "Back", ButtonStyle::Ghost, {320, 110})->onClick.Listen([target_ui] {
        if (!target_ui) return;
        // A reset returns to the forgotten-password panel, a registration to the register panel.
        target_ui->otpIsForReset() ? target_ui->ShowForgotPassword() : target_ui->ShowRegister();
    });
    Button* resend =
        UIFactory::CreateButton(row, "Resend", "Resend code", ButtonStyle::Secondary, {530, 110});
    Bind(resend, ui, &LoginUI::OnResendOtpClicked);
    // LoginUI receives the button and its text separately, so it can change either without
    // searching the object tree.
    ui->resendOtpButton = resend;
    ui->resendOtpLabel = resend->gameObject()->GetComponentInChildren<Text>();
}

void NewPasswordPanel(GameObject* column, LoginUI* ui) {
    GameObject* card = Panel(column, "NewPasswordPanel", "Choose a new password");
    ui->newPasswordPanel = card;
    ui->newPasswordInput =
        FieldIn(card, "Password", "New password", "At least 6 characters", ContentType::Password);
    ui->newPasswordConfirmInput =
        FieldIn(card, "ConfirmPassword", "Confirm new password", "Type it again", ContentType::Password);
    SubmitOnEnter(ui->newPasswordConfirmInput.get(), ui, &LoginUI::OnSetNewPasswordClicked);
    // Cancel goes through BackToLogin here and in the finish panel, whereas the register and
    // forgotten-password panels use ShowLogin for their way back.
    Actions(card, ui, "Cancel", &LoginUI::BackToLogin, "Save", "Save Password",
            &LoginUI::OnSetNewPasswordClicked);
}

void FinishRegistrationPanel(GameObject* column, LoginUI* ui) {
    GameObject* card = Panel(column, "FinishRegistrationPanel", "Finish setting up");
    ui->finishRegistrationPanel = card;
    ui->finishUsernameInput = FieldIn(card, "Username", "Username", "How other players see you");
    SubmitOnEnter(ui->finishUsernameInput.get(), ui, &LoginUI::OnCompleteRegistrationClicked);
    Actions(card, ui, "Cancel", &LoginUI::BackToLogin, "Finish", "Finish",
            &LoginUI::OnCompleteRegistrationClicked);
}

void BusyOverlay(GameObject* root, LoginUI* ui) {
    UIKit::Overlay busy = UIKit::DimmedCard(root, "Busy", {760, 330});
    Image* spinner = UIKit::BusySlot(busy.card, "Spinner", ArtSprites::Get(art::UiTimerRing), {0, 55}, 120);
    spinner->type = ImageType::Filled;
    // A ring filled to 0.7 has a visible gap; a closed ring would look the same at any angle.
    spinner->fillAmount = 0.7f;
    // The spinner stays switched on for good; the whole overlay is shown and hidden through its
    // root, which LoginUI receives as loadingPanel.
    spinner->gameObject()->SetActive(true);
    Text* label = UIKit::Label(busy.card, "Status", "", 42, {0, -85}, {680, 70}, TextAnchor::MiddleCenter);
    ui->loadingPanel = busy.root;
    ui->loadingStatusText = label;
    ui->spinnerIcon = spinner->gameObject();
    busy.root->SetActive(false);
}

// The order of creation is also the drawing order: background, brand, column, then the busy
// overlay on top.
void Build() {
    // Normally made by the boot screen; a run that opens this screen first makes its own.
    if (!AuthManager::Instance) GameObject::Create("AuthManager")->AddComponent<AuthManager>();

    Canvas* canvas = UIFactory::CreateCanvas("LoginCanvas");
    GameObject* root = canvas->gameObject();
    Background(root);
    Brand(root);

    auto* columnRect = UIFactory::CreateRect(root, "Column", {kCardWidth, 0});
    columnRect->Place({0.5f, 1}, {0, -400}, {kCardWidth, 0});
    // The column starts with no height and grows with its contents. Width control is off, so the
    // cards and the status line keep the 980 they were given.
    auto* column = columnRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->spacing = 28;
    column->fitContentHeight = true;
    column->childControlWidth = false;
    GameObject* col = columnRect->gameObject();

    GameObject* host = GameObject::Create("LoginUI", root);
    // LoginUI must not start before the panel functions have filled in its references, so its
    // object is switched off here and on again at the end of Build.
    host->SetActive(false);
    auto* ui = host->AddComponent<LoginUI>();
    LoginPanel(col, ui);
    RegisterPanel(col, ui);
    ForgotPasswordPanel(col, ui);
    OtpPanel(col, ui);
    NewPasswordPanel(col, ui);
    FinishRegistrationPanel(col, ui);
    // Added after the six cards, so the layout places it below them.
    Text* status = UIKit::StatusLine(col, "Status", "", kCardWidth);
    status->alignment = TextAnchor::MiddleCenter;
    // Long messages wrap at full size within the fixed height of 100 instead of shrinking to one
    // line.
    status->wrap = true;
    status->bestFit = false;
    status->GetComponent<RectTransform>()->sizeDelta = {kCardWidth, 100};
    ui->statusText = status;
    // Placed under the root and not in the column, so the layout does not move it and it covers
    // the cards.
    BusyOverlay(root, ui);
    host->SetActive(true);
}

}  // namespace

void RegisterLoginScene() {
    // Only stores Build under the scene's name; no object is made until that scene is opened, so
    // this has to run before the first request for it.
    SceneManager::Register(LoginSceneName, Build);
}

}  // namespace carrom
