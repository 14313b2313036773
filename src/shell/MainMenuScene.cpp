// Builds the "MainMenu" screen. Sections: header, home panel (banner, game modes, practice),
// room-tier panels, settings panel, navigation bar, practice picker, rules panel, announcement
// popup. Object names are the automation paths (docs/automation.md).
#include "shell/MainMenuScene.h"

#include "account/AuthManager.h"
#include "account/BankDetailsPanelUI.h"
#include "account/ChangePasswordPanelUI.h"
#include "account/InvoicePanelUI.h"
#include "account/PlayerAvatarView.h"
#include "account/ProfilePanelUI.h"
#include "account/ReferAndEarnUI.h"
#include "account/WithdrawPanelUI.h"
#include "art/ArtNames.h"
#include "board/PieceMarkSettings.h"
#include "board/SoundSettingsToggles.h"
#include "cosmetics/EquipmentManager.h"
#include "cosmetics/EquipmentUI.h"
#include "match/NetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticePickerUI.h"
#include "shell/AnnouncementManager.h"
#include "shell/AnnouncementPopupUI.h"
#include "shell/ConfirmDialog.h"
#include "shell/GameRulesPanelUI.h"
#include "shell/HomeUI.h"
#include "shell/LoadingOverlay.h"
#include "shell/RoomCarousel.h"
#include "shell/ShellServices.h"
#include "social/FriendsManager.h"
#include "social/FriendsScreens.h"
#include "social/PresenceManager.h"
#include "social/SocialPrompt.h"

namespace carrom {
namespace {

// The header and navigation heights are used twice, for the bars themselves and for the insets in
// PanelArea, so one change moves both. `kWide` is the width of the columns, and the rows inside
// are sized to add up to it.
constexpr float kHeaderHeight = 250;
constexpr float kNavHeight = 190;
constexpr float kWide = 1000;

using Handler = void (HomeUI::*)();

// Connects a press to a HomeUI method. The listener holds a Ref and tests it, so a press after the
// HomeUI is destroyed does nothing.
void Bind(Button* button, HomeUI* ui, Handler handler) {
    Ref<HomeUI> target = ui;
    button->onClick.Listen([target, handler] {
        if (target) (target.get()->*handler)();
    });
}

RectTransform* RectOf(Component* c) {
    return c->GetComponent<RectTransform>();
}

// A panel between the header and the navigation bar (or down to the bottom).
GameObject* PanelArea(GameObject* root, const std::string& name, bool aboveNavigation) {
    auto* rt = UIFactory::CreateRect(root, name);
    // On a canvas 1920 units high, a panel above the navigation bar gets 1920 - 250 - 190 = 1480
    // units, and one that runs to the bottom gets 1670.
    rt->Stretch(0, 0, kHeaderHeight, aboveNavigation ? kNavHeight : 0);
    return rt->gameObject();
}

// A column that stacks its children from the top of `parent`.
GameObject* Column(GameObject* parent, const std::string& name, float top, float spacing) {
    auto* rt = UIFactory::CreateRect(parent, name, {kWide, 0});
    // The column hangs from the top edge with a height of 0 and takes its height from its children
    // through the layout group. The group does not control their widths, so each child must be
    // created with its own.
    rt->Place({0.5f, 1}, {0, -top}, {kWide, 0});
    auto* v = rt->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = spacing;
    v->fitContentHeight = true;
    v->childControlWidth = false;
    return rt->gameObject();
}

void Background(GameObject* root) {
    Image* back =
        UIFactory::CreateImage(root, "Background", ArtSprites::Get(art::UiBackground), {1080, 1920});
    RectOf(back)->Stretch();
    back->raycastTarget = false;
}

// ---- Header ----

Text* Counter(GameObject* parent, const std::string& name, const char* icon, Vector2 at) {
    Image* pill = UIFactory::CreatePanel(parent, name, UIStyle::Field, 40);
    pill->shadowColor = Color::Clear();
    UIKit::Put(pill, {1, 0.5f}, at, {290, 84});
    // The pill is 290 wide, so -145 is its left edge and the icon's centre lies 44 inside it. The
    // icon then covers 9 to 79, and the amount, inset by 90, starts clear of it.
    UIKit::Picture(pill->gameObject(), "Icon", ArtSprites::Get(icon), {-145 + 44, 0}, {70, 70});
    Text* t = UIFactory::CreateText(pill->gameObject(), "Amount", "0", 40, TextAnchor::MiddleRight);
    t->fontStyle = FontStyle::Bold;
    // Kept on one line, a long amount shrinks to a size of 26 at the least instead of wrapping.
    t->wrap = false;
    t->bestFit = true;
    t->minFontSize = 26;
    RectOf(t)->Stretch(90, 26, 0, 0);
    return t;
}

// Must run before TierPanel, which passes the coin and gem texts set here on to the room
// carousels. The texts and the avatar view are handed to HomeUI, so later updates need no lookup
// by name.
void Header(GameObject* root, HomeUI* home) {
    Image* bar = UIFactory::CreatePanel(root, "Header", UIStyle::PanelLight, 0);
    auto* rt = RectOf(bar);
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, kHeaderHeight};
    GameObject* g = bar->gameObject();

    // The avatar and name open the profile panel once there is one.
    auto* profileRect = UIFactory::CreateRect(g, "Profile", {640, 210});
    profileRect->Place({0, 0.5f}, {24, 0}, {640, 210});
    GameObject* profile = profileRect->gameObject();
    // The transparent image makes the whole 640 by 210 area the button's press target. The ring
    // and the avatar above it ignore presses, so they do not get in its way.
    auto* hit = profile->AddComponent<Image>();
    hit->color = Color::Clear();
    auto* profileButton = profile->AddComponent<Button>();
    profileButton->targetGraphic = hit;
    profileButton->colors.disabledColor = Color::White();  // unavailable, but not greyed out
    Bind(profileButton, home, &HomeUI::OnProfileClicked);
    home->profileButton = profileButton;

    Image* ring = UIFactory::CreateImage(profile, "AvatarRing", ArtSprites::Get(art::UiCircle), {184, 184});
    UIKit::Put(ring, {0, 0.5f}, {8, 0}, {184, 184});
    ring->color = UIStyle::Accent;
    ring->raycastTarget = false;
    Image* avatar = UIFactory::CreateImage(profile, "Avatar", nullptr, {168, 168});
    // At 168 inside 184, and 8 units further in, the avatar leaves an even rim of 8 units of the
    // ring around it.
    UIKit::Put(avatar, {0, 0.5f}, {16, 0}, {168, 168});
    avatar->raycastTarget = false;
    auto* view = profile->AddComponent<PlayerAvatarView>();
    view->image = avatar;
    view->placeholder = ArtSprites::Get(art::AvatarSprite(0));
    avatar->sprite = view->placeholder;  // until the profile is in
    home->profileImage = view;
    home->placeholderAvatar = view->placeholder;

    // Label positions count from the centre of the 640-wide profile area: 320 + 82 - 380 / 2 =
    // 212, the same left edge as the level badge below.
    home->usernameText = UIKit::Label(profile, "Username", "", 52, {82, 38}, {380, 70},
                                      TextAnchor::MiddleLeft, UIStyle::TextPrimary, true);
    Image* badge = UIFactory::CreatePanel(profile, "LevelBadge", UIStyle::Accent, 26);
    badge->shadowColor = Color::Clear();
    UIKit::Put(badge, {0, 0.5f}, {212, -40}, {150, 60});
    UIKit::Label(badge->gameObject(), "Caption", "LV", 30, {-38, 0}, {60, 50}, TextAnchor::MiddleCenter,
                 UIStyle::BackgroundBottom, true)
        ->shadowColor = Color::Clear();
    home->levelText = UIKit::Label(badge->gameObject(), "Level", "1", 36, {24, 0}, {80, 56},
                                   TextAnchor::MiddleCenter, UIStyle::BackgroundBottom, true);
    home->levelText->shadowColor = Color::Clear();
    // By the same sum the tier starts at 320 + 195 - 120 = 395, to the right of the badge, which
    // ends at 212 + 150 = 362.
    home->tierText = UIKit::Label(profile, "Tier", "", 36, {195, -40}, {240, 56}, TextAnchor::MiddleLeft,
                                  UIStyle::TextSecondary, true);

    home->coinsText = Counter(g, "Coins", art::IconCoin, {-30, 48});
    home->gemsText = Counter(g, "Gems", art::IconGem, {-30, -52});
}

// ---- Home panel ----

void Banner(GameObject* column) {
    // The welcome picture and text sit under one stretched child, `Default`, apart from the
    // banner's own image. WelcomeBannerUI gets both references, so the default content can be
    // switched as a whole without touching the image that also serves as the button's press
    // target.
    Image* banner = UIFactory::CreatePanel(column, "WelcomeBanner", UIStyle::AccentDark, 40);
    RectOf(banner)->sizeDelta = {kWide, 360};
    banner->gradient = true;
    banner->gradientColor = Color::Hex(0x8f2f12);
    banner->gloss = 0.35f;
    auto* button = banner->gameObject()->AddComponent<Button>();
    button->targetGraphic = banner;
    button->pressedScale = 0.98f;
    auto* content = UIFactory::CreateRect(banner->gameObject(), "Default");
    content->Stretch();
    GameObject* c = content->gameObject();
    UIKit::Picture(c, "Queen", ArtSprites::Get(art::Queen), {355, 0}, {210, 210});
    UIKit::Label(c, "Title", "Welcome to Carrom!", 60, {-120, 60}, {660, 84}, TextAnchor::MiddleLeft,
                 UIStyle::TextPrimary, true);
    Text* line =
        UIFactory::CreateText(c, "Message", "Practise against the bot, then play for coins in the rooms.", 36,
                              TextAnchor::UpperLeft, Color{1, 1, 1, 0.9f});
    UIKit::Put(line, {0.5f, 0.5f}, {-120, -60}, {660, 120});
    auto* ui = banner->gameObject()->AddComponent<WelcomeBannerUI>();
    ui->root = banner->gameObject();
    ui->image = banner;
    ui->defaultContent = c;
    ui->bannerButton = button;
}

Button* ModeCard(GameObject* row, const std::string& name, const std::string& title, const std::string& line,
                 ButtonStyle style, const char* icon) {
    // The button's own label is empty because the card places a title and a line itself. Two cards
    // and the gap of the Modes row fill the column: 485 + 30 + 485 = 1000.
    Button* b = UIFactory::CreateButton(row, name, "", style, {485, 300});
    UIKit::Picture(b->gameObject(), "Icon", ArtSprites::Get(icon), {0, 60}, {120, 120});
    UIKit::Label(b->gameObject(), "Title", title, 54, {0, -35}, {440, 70}, TextAnchor::MiddleCenter,
                 UIStyle::TextPrimary, true);
    UIKit::Label(b->gameObject(), "Line", line, 30, {0, -95}, {440, 46}, TextAnchor::MiddleCenter,
                 Color{1, 1, 1, 0.85f});
    return b;
}

// Returns the button that opens the rules.
Button* HomePanel(GameObject* root, HomeUI* home) {
    GameObject* panel = PanelArea(root, "HomePanel", true);
    home->homePanel = panel;
    GameObject* col = Column(panel, "Column", 30, 30);
    Banner(col);

    auto* titleRow = UIFactory::CreateRect(col, "PlayTitle", {kWide, 100});
    UIKit::Label(titleRow->gameObject(), "Title", "Choose a game", 50, {-100, 0}, {800, 80},
                 TextAnchor::MiddleLeft, UIStyle::TextPrimary, true);
    Button* info = UIKit::PlacedButton(titleRow->gameObject(), "Rules", "?", ButtonStyle::Secondary, {440, 0},
                                       {100, 100});

    GameObject* modes = UIKit::ButtonRow(col, "Modes", kWide, 30, 310);
    Bind(
        ModeCard(modes, "Classic", "Classic", "Pocket all your coins", ButtonStyle::Primary, art::IconTrophy),
        home, &HomeUI::OnGameMode1Clicked);
    Bind(ModeCard(modes, "Points", "Points", "Race to the target score", ButtonStyle::Secondary,
                  art::IconCoin),
         home, &HomeUI::OnGameMode2Clicked);

    Button* bot = UIFactory::CreateButton(col, "PlayVsBot", "Play vs Bot", ButtonStyle::Success,
                                          {kWide, UIStyle::ButtonHeight});
    Bind(bot, home, &HomeUI::OnPlayVsBotClicked);
    home->playVsBotButton = bot;
    Bind(UIFactory::CreateButton(col, "Practice", "Practice", ButtonStyle::Secondary,
                                 {kWide, UIStyle::ButtonHeight}),
         home, &HomeUI::OnPracticeClicked);

    GameObject* more = UIKit::ButtonRow(col, "More", kWide, 20, 120);
    // Three buttons of 320 and two gaps of 20 make the full 1000. The button is returned so that
    // HomeUI can disable it when its panel is missing. The lambda captures locals by reference and
    // must not be kept beyond this function.
    auto small = [&](const std::string& name, const std::string& label, Handler h) {
        Button* b = UIFactory::CreateButton(more, name, label, ButtonStyle::Ghost, {320, 110});
        Text* t = b->gameObject()->GetComponentInChildren<Text>();
        t->wrap = false;  // one line, the same size on all three
        t->fontSize = 34;
        Bind(b, home, h);
        return b;
    };
    home->referAndEarnButton = small("ReferAndEarn", "Refer & Earn", &HomeUI::OnReferAndEarnClicked);
    home->withdrawButton = small("Withdraw", "Withdraw", &HomeUI::OnWithdrawClicked);
    home->sendInvoiceButton = small("SendInvoice", "Send Invoice", &HomeUI::OnSendInvoiceClicked);
    return info;
}

// ---- Room-tier panels ----

void TierPanel(GameObject* root, HomeUI* home, const std::string& name, const std::string& title,
               bool points) {
    // Runs down to the bottom of the screen and has its own header with a back button. `points`
    // chooses both the HomeUI reference to set and the kind of carousel, so the two cannot
    // disagree.
    GameObject* panel = PanelArea(root, name, false);
    (points ? home->tier2Panel : home->tier1Panel) = panel;
    UIKit::HeaderBar bar = UIKit::Header(panel, "Header", title, true, ArtSprites::Get(art::IconBack), 160);
    Bind(bar.back, home, &HomeUI::OnBackToHomeClicked);
    // The 160 repeats the height given to the header bar above; the two must change together.
    BuildRoomCarousel(panel, 160, points, home->coinsText.get(), home->gemsText.get());
}

// ---- Panels of the subsystems below the shell ----

// The shared dialogs, for panels that cannot include the shell.
PanelDialogs ShellDialogs() {
    PanelDialogs d;
    // Each callback looks its dialog up when it is called, so panels can be built before a dialog
    // exists and hold no pointer to one.
    d.showInfo = [](const std::string& title, const std::string& message, const std::string& button) {
        ConfirmDialog::Ensure()->ShowInfo(title, message, button);
    };
    d.confirm = [](const std::string& title, const std::string& message, const std::string& label,
                   std::function<void()> onConfirm) {
        ConfirmDialog::Ensure()->Show(title, message, label, std::move(onConfirm), true);
    };
    // Show and Hide are counted, so a panel must send one false for each true: two trues and one
    // false leave the overlay up. Switching off does not create an overlay, as there would be
    // nothing to hide.
    d.setBusy = [](bool on) {
        if (on)
            LoadingOverlay::Ensure()->Show();
        else if (LoadingOverlay::Instance)
            LoadingOverlay::Instance->Hide();
    };
    return d;
}

void EquipmentPanel(GameObject* root, HomeUI* home) {
    GameObject* panel = PanelArea(root, "EquipmentPanel", true);
    panel->SetActive(false);  // the shop reads the catalogue when it is first shown
    home->equipmentPanel = panel;
    BuildEquipmentPanel(panel, ShellDialogs());
}

// The account screens over the home screen, opened by its buttons.
void AccountPanels(GameObject* root, HomeUI* home) {
    WithdrawPanelUI* withdraw = BuildWithdrawPanel(root, nullptr, ShellDialogs());
    ProfilePanelUI* profile = BuildProfilePanel(root, nullptr);
    // Made after the screens that open it, so the form sits over them.
    BankDetailsPanelUI* bank = BuildBankDetailsPanel(root, ShellDialogs());
    // One bank form serves both screens. It is built after them, so it can only be handed over
    // here.
    withdraw->bankDetailsPanel = bank;
    profile->bankDetailsPanel = bank;
    // HomeUI keeps these openers as plain functions, so each holds a Ref: one called after its
    // panel is destroyed does nothing.
    Ref<ProfilePanelUI> p = profile;
    home->openProfilePanel = [p] {
        if (p) p->Open();
    };
    Ref<WithdrawPanelUI> w = withdraw;
    home->openWithdrawPanel = [w] {
        if (w) w->Open();
    };
    Ref<InvoicePanelUI> invoices = BuildInvoicePanel(root, ShellDialogs());
    home->openInvoicePanel = [invoices] {
        if (invoices) invoices->Open();
    };
    Ref<ReferAndEarnUI> referrals = BuildReferAndEarnPanel(root);
    home->openReferAndEarnPanel = [referrals] {
        if (referrals) referrals->Open();
    };
    // Over the profile panel, which opens it.
    Ref<ChangePasswordPanelUI> password = BuildChangePasswordPanel(root);
    profile->openChangePassword = [password] {
        if (password) password->Open(nullptr);
    };
}

// ---- Settings panel ----

void SettingsPanel(GameObject* root, HomeUI* home) {
    GameObject* panel = PanelArea(root, "SettingsPanel", true);
    home->settingsPanel = panel;
    GameObject* col = Column(panel, "Column", 40, 30);
    GameObject* sound = UIKit::Card(col, "Sound", "Sound", kWide);
    Toggle* effects = UIFactory::CreateSwitch(sound, "SoundSwitch", "Sound effects", true, {900, 110});
    Toggle* music = UIFactory::CreateSwitch(sound, "MusicSwitch", "Music", true, {900, 110});
    auto* toggles = sound->AddComponent<SoundSettingsToggles>();
    toggles->soundToggle = effects;
    toggles->musicToggle = music;

    GameObject* pieces = UIKit::Card(col, "Pieces", "Pieces", kWide);
    Toggle* marks =
        UIFactory::CreateSwitch(pieces, "PieceMarksSwitch", "Colour-blind pieces", false, {900, 110});
    pieces->AddComponent<PieceMarkToggle>()->toggle = marks;

    GameObject* account = UIKit::Card(col, "Account", "Account", kWide);
    // The phone number is read once, while the screen is built. Without an auth client `who` stays
    // empty, and the status line is then left blank instead of showing the words with no number
    // after them.
    std::string who;
    if (AuthManager* auth = AuthManager::Instance) who = AuthManager::FormatPhoneForDisplay(auth->Phone());
    Text* signedIn = UIKit::StatusLine(account, "SignedInAs", who.empty() ? "" : "Signed in as " + who, 900);
    signedIn->wrap = false;
    Bind(UIKit::SecondaryButton(account, "LogOut", "Log Out", 900), home, &HomeUI::OnLogoutClicked);
    Bind(UIFactory::CreateButton(account, "DeleteAccount", "Delete Account", ButtonStyle::Danger,
                                 {900, UIStyle::ButtonHeight}),
         home, &HomeUI::OnDeactivateAccountClicked);
}

// ---- Friends panel ----

GameObject* FriendsPanel(GameObject* root) {
    GameObject* panel = PanelArea(root, "FriendsPanel", true);
    BuildFriendsPanel(panel);
    return panel;
}

// ---- Navigation bar ----

Button* NavItem(GameObject* bar, const std::string& name, const std::string& label, Graphic*& icon,
                const char* iconArt, const char* glyph) {
    // Returns the button and, through `icon`, the graphic that HomeUI tints to mark the panel
    // shown. With `iconArt` the icon is a picture and `glyph` is not read; without it `glyph` must
    // be set, as it becomes the icon's text.
    auto* rt = UIFactory::CreateRect(bar, name, {260, kNavHeight});
    GameObject* g = rt->gameObject();
    auto* hit = g->AddComponent<Image>();
    hit->color = Color::Clear();
    auto* button = g->AddComponent<Button>();
    button->targetGraphic = hit;
    if (iconArt) {
        icon = UIKit::Picture(g, "Icon", ArtSprites::Get(iconArt), {0, 28}, {96, 96});
    } else {
        Text* t = UIKit::Label(g, "Icon", glyph, 96, {0, 28}, {120, 110}, TextAnchor::MiddleCenter);
        t->shadowColor = Color::Clear();
        icon = t;
    }
    UIKit::Label(g, "Label", label, 32, {0, -58}, {250, 46}, TextAnchor::MiddleCenter, UIStyle::TextSecondary,
                 true);
    return button;
}

void Navigation(GameObject* root, HomeUI* home) {
    Image* bar = UIFactory::CreatePanel(root, "Navigation", UIStyle::Panel, 0);
    auto* rt = RectOf(bar);
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {0.5f, 0};
    rt->sizeDelta = {0, kNavHeight};
    // Four items of 260 with no gap between them fill the row of 1040; a fifth item would need
    // narrower ones.
    GameObject* items = UIKit::ButtonRow(bar->gameObject(), "Items", 1040, 0, kNavHeight);
    UIKit::Put(items->GetComponent<RectTransform>(), {0.5f, 0.5f}, {0, 0}, {1040, kNavHeight});
    // One variable receives the icon of each item in turn, so it has to be copied to HomeUI before
    // the next NavItem call overwrites it.
    Graphic* icon = nullptr;
    Bind(NavItem(items, "Home", "Home", icon, nullptr, "\u2302"), home, &HomeUI::OnHomeClicked);
    home->homeIcon = icon;
    // The pointer from c_str() need only last until the end of this statement, since NavItem uses
    // it during the call and returns no reference to it.
    home->friendsButton = NavItem(items, "Friends", "Friends", icon, art::AvatarSprite(3).c_str(), nullptr);
    Bind(home->friendsButton.get(), home, &HomeUI::OnFriendsClicked);
    home->friendsIcon = icon;
    home->equipmentButton =
        NavItem(items, "Equipment", "Strikers", icon, art::StrikerSprite("classic").c_str(), nullptr);
    Bind(home->equipmentButton.get(), home, &HomeUI::OnEquipmentClicked);
    home->equipmentIcon = icon;
    Bind(NavItem(items, "Settings", "Settings", icon, art::IconSettings, nullptr), home,
         &HomeUI::OnSettingsClicked);
    home->settingsIcon = icon;
    home->navigationBar = bar->gameObject();
}

// ---- Overlays ----

PracticePickerUI* Picker(GameObject* root) {
    UIKit::Modal modal = UIKit::ModalPanel(root, "PracticePicker", 960);
    modal.title->text = "Practice";
    modal.message->text = "An offline match on this device.";
    Toggle* vsBot = UIFactory::CreateSwitch(modal.panel, "VsBot", "Play against the bot", true, {860, 110});
    Dropdown* level = UIFactory::CreateDropdown(modal.panel, "Difficulty",
                                                {"Easy", "Medium", "Hard", "Expert", "Master"}, {860, 116});
    // The Difficulty value is used as the dropdown's index, so the labels above must keep the
    // order of that enum. Setting it without a notification puts the starting choice in place and
    // runs no listener.
    level->SetValueWithoutNotify(static_cast<int>(Difficulty::Hard));
    GameObject* buttons = UIKit::ButtonRow(modal.panel, "Buttons", 860, 30);
    Button* back =
        UIFactory::CreateButton(buttons, "Back", "Back", ButtonStyle::Ghost, {320, UIStyle::ButtonHeight});
    Button* play =
        UIFactory::CreateButton(buttons, "Play", "Play", ButtonStyle::Success, {510, UIStyle::ButtonHeight});
    // Wired before it wakes: it subscribes to its buttons then.
    GameObject* host = GameObject::Create("PracticePickerUI", root);
    host->SetActive(false);
    auto* picker = host->AddComponent<PracticePickerUI>();
    picker->root = modal.root;
    picker->vsBotToggle = vsBot;
    picker->difficultyDropdown = level;
    picker->playButton = play;
    picker->backButton = back;
    host->SetActive(true);
    return picker;
}

void RulesPanel(GameObject* root, Button* infoButton) {
    auto* rt = UIFactory::CreateRect(root, "RulesPanel");
    rt->Stretch();
    GameObject* g = rt->gameObject();
    auto* dim = g->AddComponent<Image>();
    dim->color = UIKit::DimColor;
    // The dimmed backdrop is itself the close button. A pressed scale of 1 and a white pressed
    // colour keep the whole screen, card included, from shrinking or changing its tint when it is
    // touched.
    auto* catcher = g->AddComponent<Button>();
    catcher->targetGraphic = dim;
    catcher->pressedScale = 1;
    catcher->colors.pressedColor = Color::White();
    Image* card = UIFactory::CreatePanel(g, "Card", UIStyle::Panel, 48);
    UIKit::Put(card, {0.5f, 0.5f}, {0, 20}, {980, 1400});
    card->raycastTarget = false;  // a press anywhere closes the panel
    UIKit::Label(card->gameObject(), "Title", "How to play", 64, {0, 620}, {880, 90},
                 TextAnchor::MiddleCenter, UIStyle::Accent, true);
    Text* text = UIFactory::CreateText(card->gameObject(), "Text", "", 34, TextAnchor::UpperLeft,
                                       UIStyle::TextPrimary);
    // Measured from the card's centre, the text box runs from 530 down to -570. That keeps it
    // between the title, which ends at 575, and the hint, which starts at -600.
    UIKit::Put(text, {0.5f, 0.5f}, {0, -20}, {880, 1100});
    text->lineSpacing = 1.05f;
    UIKit::Label(card->gameObject(), "Hint", "Tap anywhere to close", 34, {0, -630}, {880, 60},
                 TextAnchor::MiddleCenter, UIStyle::TextMuted);
    // Wired before it wakes: the panel closes itself then.
    GameObject* host = GameObject::Create("GameRulesPanelUI", root);
    host->SetActive(false);
    auto* ui = host->AddComponent<GameRulesPanelUI>();
    ui->infoButton = infoButton;
    ui->root = g;
    ui->closeCatcher = catcher;
    ui->rulesText = text;
    host->SetActive(true);
}

void AnnouncementPopup(GameObject* root) {
    UIKit::Overlay popup = UIKit::DimmedCard(root, "AnnouncementPopup", {960, 1400});
    Image* picture = UIFactory::CreateImage(popup.card, "Image", nullptr, {900, 1200});
    // The picture's box runs from 550 down to -670, below the close button, whose lower edge is at
    // 630 - 55 = 575. With its aspect preserved, a picture of another shape is fitted into the box
    // and not stretched.
    UIKit::Put(picture, {0.5f, 0.5f}, {0, -60}, {900, 1220});
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    Button* close =
        UIKit::PlacedButton(popup.card, "Close", "", ButtonStyle::Secondary, {400, 630}, {110, 110});
    UIKit::Picture(close->gameObject(), "Icon", ArtSprites::Get(art::IconClose), {0, 4}, {60, 60});
    // The component lives on a host of its own, apart from the popup's root, so hiding the root
    // does not deactivate the component that has to show it again.
    auto* host = GameObject::Create("AnnouncementPopupUI", root);
    auto* ui = host->AddComponent<AnnouncementPopupUI>();
    ui->root = popup.root;
    ui->image = picture;
    ui->closeButton = close;
    popup.root->SetActive(false);
}

// A match against the server's bot, with the busy overlay while the room is joined.
Task<> PlayVsBot() {
    NetManager& net = NetManager::Ensure();
    // A second press while a join is under way, or while a match room is open, ends here, before
    // the overlay's count goes up.
    if (net.JoinInProgress() || net.InMatchRoom()) co_return;
    if (LoadingOverlay::Instance) LoadingOverlay::Instance->Show("Setting up your match...");
    auto join = net.JoinBot();
    co_await join;
    // Matches the Show above and runs before the outcome is looked at, so a join that returns
    // without a room does not leave the overlay up.
    if (LoadingOverlay::Instance) LoadingOverlay::Instance->Hide();
    // The outcome is judged by whether the manager is now in a match room, not by a value from the
    // join. The instances are fetched again because they may have gone during the wait.
    if (NetManager::Instance && !NetManager::Instance->InMatchRoom() && ConfirmDialog::Instance)
        ConfirmDialog::Instance->ShowInfo(
            "Couldn't Start", "The match against the bot could not be started. Please try again.", "OK");
}

// Runs each time the menu is built, so the two managers made here are created only when no
// instance exists. Build calls it before making any widget, so the panels can find the services
// when they wake.
void EnsureServices() {
    EnsureShellServices();
    if (!AnnouncementManager::Instance)
        GameObject::Create("AnnouncementManager")->AddComponent<AnnouncementManager>();
    if (!WelcomeBannerManager::Instance)
        GameObject::Create("WelcomeBannerManager")->AddComponent<WelcomeBannerManager>();
    // The board wears the equipped skin before the shop is ever opened.
    EquipmentManager::Ensure()->Prefetch();
    FriendsManager::Ensure();
    PresenceManager::Ensure();
    // Set once and kept between builds of the menu, which works because the function captures
    // nothing from this screen. It looks the dialog up on each call; with none, the confirm action
    // runs at once without a question.
    if (!SocialPrompt::show)
        SocialPrompt::show = [](const std::string& title, const std::string& message,
                                const std::string& label, std::function<void()> onConfirm, bool showCancel) {
            if (ConfirmDialog::Instance)
                ConfirmDialog::Instance->Show(title, message, label, std::move(onConfirm), showCancel);
            else if (onConfirm)
                onConfirm();
        };
}

// The order matters. The header comes before the tier panels, which need its counters, and
// HomePanel before RulesPanel, which needs its button. Later siblings are drawn over earlier ones,
// so the picker, the account screens, the rules and the announcement popup follow the panels and
// the navigation bar they have to cover. The HomeUI host stays inactive until all its references
// are set, so it does not wake half wired.
void Build() {
    EnsureServices();
    Canvas* canvas = UIFactory::CreateCanvas("MainMenuCanvas");
    GameObject* root = canvas->gameObject();
    Background(root);

    GameObject* host = GameObject::Create("HomeUI", root);
    host->SetActive(false);
    auto* home = host->AddComponent<HomeUI>();

    Header(root, home);
    Button* rulesButton = HomePanel(root, home);
    TierPanel(root, home, "Tier1Panel", "Classic Rooms", false);
    TierPanel(root, home, "Tier2Panel", "Points Rooms", true);
    SettingsPanel(root, home);
    EquipmentPanel(root, home);
    home->friendsPanel = FriendsPanel(root);
    Navigation(root, home);
    home->practicePicker = Picker(root);
    AccountPanels(root, home);
    // Set before the host wakes, because HomeUI hides the bot button while this is unset. The
    // coroutine is spawned, so the press handler does not wait for the join.
    home->joinBot = [] { Spawn(PlayVsBot()); };
    RulesPanel(root, rulesButton);
    AnnouncementPopup(root);
    host->SetActive(true);
}

}  // namespace

// Only stores the builder under the scene's name; the widgets are made when that scene is loaded.
void RegisterMainMenuScene() {
    SceneManager::Register(MainMenuSceneName, Build);
}

}  // namespace carrom
