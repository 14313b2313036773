/*
 * Lays out the boot screen in code and hands its pieces to a LoadingUI, which then runs the
 * sequence. Build makes the shared services, the canvas and the backdrop, puts the component on an
 * inactive host, and lets LoadingPanel and Panels fill in its references before the host is
 * activated. Siblings made later are drawn on top, so the notices come after the loading panel.
 * RegisterLoadingScene only ties this builder to the scene's name.
 */
#include "shell/LoadingScene.h"

#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIKit.h"
#include "shell/BlockingPanelUI.h"
#include "shell/ForceUpdatePanelUI.h"
#include "shell/LoadingUI.h"
#include "shell/ShellArt.h"
#include "shell/ShellServices.h"
#include "shell/UISpinner.h"
#include "shell/UpdatePanelUI.h"

// The screen, top to bottom (canvas units on the 1080 x 1920 reference): the game's mark and
// name, the spinner, the status line over the progress bar, the version at the foot. The
// three blocking panels (no network, maintenance, forced update) are cards over a dimmed
// screen that take the loading panel's place.

namespace carrom {
namespace {

constexpr float kBarWidth = 820, kBarHeight = 44;

void Logo(GameObject* root) {
    UIKit::Picture(root, "Board", ShellArt::Get(art::BoardSmall), {0, 470}, {420, 420});
    UIKit::Picture(root, "Queen", ShellArt::Get(art::Queen), {0, 470}, {120, 120});
    UIKit::Label(root, "Title", "CARROM", 130, {0, 170}, {900, 160}, TextAnchor::MiddleCenter,
                 UIStyle::TextPrimary, true);
    UIKit::Label(root, "Tagline", "Flick, pocket, win.", 44, {0, 60}, {900, 64}, TextAnchor::MiddleCenter,
                 UIStyle::TextSecondary);
}

void LoadingPanel(LoadingUI* ui, GameObject* canvas) {
    auto* rootRt = UIFactory::CreateRect(canvas, "LoadingPanel");
    rootRt->Stretch();
    GameObject* root = rootRt->gameObject();
    ui->loadingRoot = root;
    Logo(root);
    ui->spinner = ShellArt::Spinner(root, "Spinner", {0, -260}, 120);
    ui->statusText = UIKit::Label(root, "Status", "", 44, {0, -430}, {kBarWidth, 70},
                                  TextAnchor::MiddleCenter, UIStyle::TextPrimary);

    Image* track = UIFactory::CreatePanel(root, "ProgressBar", UIStyle::Field, kBarHeight / 2);
    UIKit::Put(track, {0.5f, 0.5f}, {0, -520}, {kBarWidth, kBarHeight});
    track->gradient = false;
    track->outlineWidth = 2;
    track->outlineColor = UIStyle::FieldOutline;
    track->shadowColor = Color::Clear();
    auto* fillRt = UIFactory::CreateRect(track->gameObject(), "Fill");
    fillRt->Stretch(6, 6, 6, 6);
    Image* fill = fillRt->gameObject()->AddComponent<Image>();
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->color = UIStyle::Accent;
    // The fill sits 6 units inside the track, so its radius is 6 less: 44 / 2 - 6 = 16, which
    // keeps the two rounded ends parallel.
    fill->cornerRadius = kBarHeight / 2 - 6;
    fill->raycastTarget = false;
    ui->progressFill = fill;

    // Hung on the canvas and not on the loading panel, so the version stays active when
    // `loadingRoot` is hidden for a notice.
    Text* version = UIKit::Label(canvas, "Version", "", 32, {0, 0}, {600, 50}, TextAnchor::MiddleCenter,
                                 UIStyle::TextMuted);
    UIKit::Put(version, {0.5f, 0}, {0, 40}, {600, 50});
    ui->versionText = version;
}

// A blocking notice: a card over the dimmed screen with an icon, a title and a message; the
// card's foot (below the message) is left for a button or a spinner.
template <typename Panel>
struct Notice {
    Panel* panel = nullptr;
    GameObject* card = nullptr;
    float foot = 0;  // y of the foot's centre in the card
};

// Builds one hidden notice and puts a `Panel` component on its root; the type must have `root`,
// `titleText` and `messageText`. Offsets count from the card's centre: for a height of 660, `top`
// is 330, the icon lands at 210, the title at 70 and the foot at -220, which is 110 above the
// bottom edge. The texts start empty.
template <typename Panel>
Notice<Panel> MakeNotice(GameObject* canvas, const std::string& name, const char* icon, float cardHeight) {
    UIKit::Overlay o = UIKit::DimmedCard(canvas, name, {920, cardHeight});
    o.root->GetComponent<Image>()->color = Color{0.02f, 0.03f, 0.08f, 0.35f};  // the backdrop shows through
    const float top = cardHeight / 2;
    UIKit::Picture(o.card, "Icon", ShellArt::Get(icon), {0, top - 120}, {140, 140});
    auto* panel = o.root->AddComponent<Panel>();
    panel->root = o.root;
    panel->titleText = UIKit::Label(o.card, "Title", "", 60, {0, top - 260}, {820, 90},
                                    TextAnchor::MiddleCenter, UIStyle::TextPrimary, true);
    Text* message =
        UIFactory::CreateText(o.card, "Message", "", 40, TextAnchor::UpperCenter, UIStyle::TextSecondary);
    UIKit::Put(message, {0.5f, 1}, {0, -330}, {800, 150});
    panel->messageText = message;
    o.root->SetActive(false);
    return {panel, o.card, -top + 110};
}

void Panels(LoadingUI* ui, GameObject* canvas) {
    auto offline = MakeNotice<NoNetworkPanelUI>(canvas, "NoNetworkPanel", art::IconClose, 660);
    // This spinner carries its own UISpinner, because LoadingUI::Update turns only the one on the
    // loading panel.
    ShellArt::Spinner(offline.card, "Retrying", {0, offline.foot}, 80)
        ->gameObject()
        ->AddComponent<UISpinner>();
    ui->noNetworkPanel = offline.panel;
    ui->maintenancePanel =
        MakeNotice<MaintenancePanelUI>(canvas, "MaintenancePanel", art::IconSettings, 600).panel;

    auto update = MakeNotice<ForceUpdatePanelUI>(canvas, "ForceUpdatePanel", art::IconTrophy, 740);
    Button* button = UIKit::PlacedButton(update.card, "UpdateButton", "Update", ButtonStyle::Success,
                                         {0, update.foot + 10}, {600, 140});
    update.panel->updateButton = button;
    // The Ref tests false once the panel is destroyed, so a late press does nothing.
    button->onClick.Listen([p = Ref<ForceUpdatePanelUI>(update.panel)] {
        if (p) p->OnUpdateClicked();
    });
    update.panel->updateScreen = BuildUpdatePanel(canvas);
    ui->forceUpdatePanel = update.panel;
}

void Build() {
    EnsureShellServices();
    Canvas* canvas = UIFactory::CreateCanvas("LoadingCanvas");
    GameObject* root = canvas->gameObject();
    ShellArt::Backdrop(root);
    GameObject* host = GameObject::Create("Boot", root);
    // While the host is inactive LoadingUI does not wake, so its sequence cannot start before its
    // texts, bar and panels are set.
    host->SetActive(false);
    auto* ui = host->AddComponent<LoadingUI>();
    LoadingPanel(ui, root);
    Panels(ui, root);
    host->SetActive(true);
}

}  // namespace

void RegisterLoadingScene() {
    SceneManager::Register(LoadingSceneName, Build);
}

}  // namespace carrom
