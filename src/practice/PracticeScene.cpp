/*
 * Builds the whole practice screen in code and registers it as a scene. Build makes the board
 * first, then a match manager on an inactive object, then the HUD and the overlays, each step
 * storing its widgets in the manager, the MatchDisplay or the panel that drives them. The Hud
 * struct carries the shared pointers from step to step, so the order of the calls matters: the
 * clock needs the avatars of the player cards, and the picker is handed to a result panel that
 * must already exist. The manager's object is activated last, when all its references are set.
 */
#include "practice/PracticeScene.h"

#include <string>

#include "art/ArtNames.h"
#include "board/BoardLayout.h"
#include "board/BoardTurnState.h"
#include "board/EquippedStrikerSkin.h"
#include "board/PieceMarkSettings.h"
#include "board/QueenHighlight.h"
#include "board/SoundSettingsToggles.h"
#include "board/StrikerController.h"
#include "match/EventBannerUI.h"
#include "match/HudBuilder.h"
#include "match/MatchDisplay.h"
#include "match/ReplayControl.h"
#include "match/TimerScript.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticeGameOverUI.h"
#include "practice/PracticeHud.h"
#include "practice/PracticeMatchManager.h"
#include "practice/PracticePickerUI.h"

// The screen, top to bottom (canvas units on the 1080 x 1920 reference): the top bar (exit,
// whose turn, the clock), the two player cards (the event banner pops up over them), the
// status line; the board fills the middle with the striker slider below it. The exit question,
// the result panel and the practice picker are overlays.

namespace carrom {
namespace {

constexpr float kCardWidth = 490, kCardHeight = 300;
constexpr Color kCardColor{0.09f, 0.12f, 0.24f, 0.88f};

// Working pointers passed between the build steps. The avatars stay null until PlayerCards fills
// them; the canvas, match and display are set by Build before the first step.
struct Hud {
    Canvas* canvas = nullptr;
    PracticeMatchManager* match = nullptr;
    MatchDisplay* display = nullptr;
    Image* whiteAvatar = nullptr;
    Image* blackAvatar = nullptr;
};

using UIKit::Label;

Image* Picture(GameObject* parent, const std::string& name, const char* art, Vector2 at, Vector2 size) {
    return UIKit::Picture(parent, name, ArtSprites::Get(art), at, size);
}

// One player's card: avatar (the clock's ring goes round it), name, level, pocketed count,
// queen badge.
Image* PlayerCard(GameObject* parent, const std::string& name, float x, bool white, MatchSideWidgets& side) {
    Image* card = UIFactory::CreatePanel(parent, name, kCardColor, 40);
    UIKit::Put(card, {0.5f, 1}, {x, -175}, {kCardWidth, kCardHeight});
    card->shadowColor = UIStyle::Shadow;
    card->outlineWidth = 2;
    card->outlineColor = {1, 1, 1, 0.08f};
    side.card = card;
    GameObject* g = card->gameObject();

    // Black's picture is avatar 5, the same one Build gives the manager as the bot's avatar.
    Image* avatar = Picture(g, "Avatar", art::AvatarSprite(white ? 0 : 5).c_str(), {-140, 18}, {166, 166});
    side.player.avatar = avatar;
    side.player.name = Label(g, "Name", white ? "Player" : "Bot", 44, {105, 80}, {250, 60},
                             TextAnchor::MiddleLeft, UIStyle::TextPrimary, true);
    side.player.level =
        Label(g, "Level", "Lv 1", 32, {105, 32}, {250, 44}, TextAnchor::MiddleLeft, UIStyle::TextSecondary);
    Picture(g, "CoinIcon", art::PieceSprite(white ? "white" : "black", PieceMarkSettings::On()), {-10, -70},
            {70, 70});
    side.count =
        Label(g, "Pocketed", "0", 50, {75, -70}, {90, 64}, TextAnchor::MiddleLeft, UIStyle::Accent, true);
    Image* badge =
        Picture(g, "QueenBadge", art::PieceSprite("red", PieceMarkSettings::On()), {170, -70}, {70, 70});
    // The display gets the badge's object rather than its image, since the badge is shown and
    // hidden as a whole. It starts hidden because no queen has been pocketed yet.
    side.queenBadge = badge->gameObject();
    badge->gameObject()->SetActive(false);
    Label(g, "Side", white ? "WHITE" : "BLACK", 26, {-140, -118}, {200, 36}, TextAnchor::MiddleCenter,
          UIStyle::TextSecondary, true);
    return card;
}

void TopBar(Hud& hud, GameObject* root) {
    PracticeMatchManager* match = hud.match;
    Button* exit = UIFactory::CreateButton(root, "ExitButton", "", ButtonStyle::Secondary, {120, 120});
    UIKit::Put(exit, {0, 1}, {40, -36}, {120, 120});
    Picture(exit->gameObject(), "Icon", art::IconBack, {0, 4}, {64, 64});
    // The listener keeps a Ref and tests it on each click, so a press without a live manager does
    // nothing.
    exit->onClick.Listen([m = Ref<PracticeMatchManager>(match)] {
        if (m) m->OnExitClicked();
    });

    Text* turn = UIFactory::CreateText(root, "TurnText", "White's Turn", 54, TextAnchor::MiddleCenter);
    UIKit::Put(turn, {0.5f, 1}, {0, -52}, {620, 90});
    turn->fontStyle = FontStyle::Bold;
    turn->wrap = false;
    turn->bestFit = true;  // the cover reminder makes it longer
    turn->minFontSize = 30;
    turn->shadowColor = {0, 0, 0, 0.45f};
    hud.display->turnText = turn;
}

void PlayerCards(Hud& hud, GameObject* root) {
    MatchDisplay* d = hud.display;
    // The centres lie at -245 - 12 = -257 and +257, which leaves a gap of 24 between the cards.
    // Together they span 490 + 24 + 490 = 1004 of the 1080 reference width, so a wider card soon
    // reaches the screen edge.
    PlayerCard(root, "WhiteCard", -kCardWidth / 2 - 12, true, d->mine);
    PlayerCard(root, "BlackCard", kCardWidth / 2 + 12, false, d->theirs);
    // Kept for ClockAndBanner, which hangs the clock's rings on these two pictures.
    hud.whiteAvatar = d->mine.player.avatar.get();
    hud.blackAvatar = d->theirs.player.avatar.get();
    root->AddComponent<PracticeHud>();

    // The board's status line (pockets, why the striker will not shoot) under the slider.
    Text* updates =
        UIFactory::CreateText(root, "UpdatesText", "", 40, TextAnchor::MiddleCenter, UIStyle::Accent);
    UIKit::Put(updates, {0.5f, 0}, {0, 70}, {1000, 64});
    updates->fontStyle = FontStyle::Bold;
    updates->shadowColor = {0, 0, 0, 0.5f};
    updates->gameObject()->SetActive(false);
    hud.display->statusText = updates;
}

// The clock in the top bar, its rings round the avatars; the banner in the strip between the
// cards and the board, so it hides neither the counts nor a baseline.
void ClockAndBanner(Hud& hud, GameObject* root) {
    // Dereferences both avatars, so PlayerCards must have run before this.
    TimerScript* clock =
        HudBuilder::CreateTurnClock(root, hud.whiteAvatar->gameObject(), hud.blackAvatar->gameObject());
    UIKit::Put(clock, {1, 1}, {-40, -36}, {120, 120});
    hud.display->clock = clock;
    EventBannerUI* banner = HudBuilder::CreateEventBanner(root);
    // The banner has its own fixed offset and does not follow the cards; moving them or changing
    // kCardHeight means adjusting this too.
    UIKit::Put(banner, {0.5f, 1}, {0, -478}, {900, 92});
    banner->messageText->fontSize = 46;
    banner->messageText->minFontSize = 30;
    hud.display->banner = banner;
}

// Builds the question shown before leaving a match, with the sound and music switches on the same
// card. Resume and Leave only call the manager, which receives the overlay's root and decides when
// it is shown.
void ExitPanel(PracticeMatchManager* match, GameObject* root) {
    UIKit::Overlay overlay = UIKit::DimmedCard(root, "ExitConfirm", {900, 760});
    GameObject* card = overlay.card;
    Label(card, "Title", "Leave the match?", 60, {0, 290}, {800, 90}, TextAnchor::MiddleCenter,
          UIStyle::TextPrimary, true);
    Label(card, "Body", "Your practice progress will be lost.", 38, {0, 205}, {800, 60},
          TextAnchor::MiddleCenter, UIStyle::TextSecondary);
    Toggle* sound = UIFactory::CreateSwitch(card, "SoundSwitch", "Sound effects", true, {760, 110});
    UIKit::Put(sound, {0.5f, 0.5f}, {0, 90}, {760, 110});
    Toggle* music = UIFactory::CreateSwitch(card, "MusicSwitch", "Music", true, {760, 110});
    UIKit::Put(music, {0.5f, 0.5f}, {0, -30}, {760, 110});
    auto* toggles = card->AddComponent<SoundSettingsToggles>();
    toggles->soundToggle = sound;
    toggles->musicToggle = music;
    Ref<PracticeMatchManager> m = match;
    UIKit::PlacedButton(card, "Resume", "Resume", ButtonStyle::Primary, {-200, -250}, {380, 130})
        ->onClick.Listen([m] {
            if (m) m->OnExitCancelled();
        });
    UIKit::PlacedButton(card, "Leave", "Leave", ButtonStyle::Danger, {200, -250}, {380, 130})
        ->onClick.Listen([m] {
            if (m) m->OnExitConfirmed();
        });
    // Hidden before the manager gets it, so the match doesn't open with the question on screen.
    overlay.root->SetActive(false);
    match->exitConfirmPanel = overlay.root;
}

PracticePickerUI* Picker(GameObject* root) {
    GameObject* host = GameObject::Create("PracticePicker", root);
    // Inactive while it is being filled: PracticePickerUI subscribes its buttons in Awake, and
    // waking before playButton and backButton are set would leave both without a listener.
    host->SetActive(false);
    host->AddComponent<RectTransform>()->Stretch();
    UIKit::Overlay overlay = UIKit::DimmedCard(host, "Panel", {900, 820});
    GameObject* card = overlay.card;
    Label(card, "Title", "Practice", 64, {0, 320}, {800, 90}, TextAnchor::MiddleCenter, UIStyle::Accent,
          true);
    Toggle* vsBot = UIFactory::CreateSwitch(card, "VsBot", "Play against the bot", true, {760, 110});
    UIKit::Put(vsBot, {0.5f, 0.5f}, {0, 190}, {760, 110});
    // The order of the entries is part of the contract: the picker casts the chosen index straight
    // to Difficulty and stores that number, so a reordered list would change what players pick and
    // what their saved level means.
    Dropdown* level = UIFactory::CreateDropdown(card, "Difficulty",
                                                {"Easy", "Medium", "Hard", "Expert", "Master"}, {760, 116});
    UIKit::Put(level, {0.5f, 0.5f}, {0, 50}, {760, 116});
    // Open falls back on the widget's value when no level is stored, so this makes Hard the
    // first-time choice. In the same way the switch above, created on, makes the bot the default.
    level->SetValueWithoutNotify(static_cast<int>(Difficulty::Hard));
    auto* picker = host->AddComponent<PracticePickerUI>();
    // The host is the picker's root as well as its own object, so closing hides the dimmed
    // backdrop together with the card.
    picker->root = host;
    picker->vsBotToggle = vsBot;
    picker->difficultyDropdown = level;
    picker->playButton =
        UIKit::PlacedButton(card, "Play", "Play", ButtonStyle::Success, {0, -130}, {560, 140});
    picker->backButton =
        UIKit::PlacedButton(card, "Back", "Back", ButtonStyle::Secondary, {0, -290}, {560, 120});
    picker->practiceScene = PracticeSceneName;
    host->SetActive(true);  // wakes the picker, which closes itself
    return picker;
}

void ResultPanel(PracticeMatchManager* match, GameObject* root) {
    GameObject* host = GameObject::Create("GameOver", root);
    // Kept inactive until all fields are set, for the same reason as in Picker: the panel must not
    // wake half wired.
    host->SetActive(false);
    host->AddComponent<RectTransform>()->Stretch();
    UIKit::Overlay overlay = UIKit::DimmedCard(host, "Panel", {960, 1120});
    GameObject* card = overlay.card;
    auto* ui = host->AddComponent<PracticeGameOverUI>();
    ui->panel = overlay.root;
    ui->resultText =
        Label(card, "Result", "", 80, {0, 465}, {880, 110}, TextAnchor::MiddleCenter, UIStyle::Accent, true);
    ui->reasonText =
        Label(card, "Reason", "", 38, {0, 375}, {880, 60}, TextAnchor::MiddleCenter, UIStyle::TextSecondary);
    // Builds one player's column and writes its widgets through the references, so both sides
    // share one layout and differ only in offset, art and the fields they fill.
    auto side = [&](float x, bool white, PlayerDisplay& display, Ref<GameObject>& badge, Ref<Text>& count) {
        GameObject* col = UIFactory::CreateRect(card, white ? "White" : "Black", {400, 520})->gameObject();
        UIKit::Put(col->GetComponent<RectTransform>(), {0.5f, 0.5f}, {x, 60}, {400, 520});
        display.avatar =
            Picture(col, "Avatar", art::AvatarSprite(white ? 0 : 5).c_str(), {0, 110}, {210, 210});
        display.name = Label(col, "Name", "", 46, {0, -40}, {380, 64}, TextAnchor::MiddleCenter,
                             UIStyle::TextPrimary, true);
        display.level = Label(col, "Level", "", 34, {0, -95}, {380, 48}, TextAnchor::MiddleCenter,
                              UIStyle::TextSecondary);
        count = Label(col, "Count", "", 32, {0, -160}, {380, 52}, TextAnchor::MiddleCenter, UIStyle::Accent,
                      true);
        Image* trophy = Picture(col, "WinnerBadge", art::IconTrophy, {105, 210}, {110, 110});
        badge = trophy->gameObject();
    };
    side(-230, true, ui->whiteDisplay, ui->whiteWinnerBadge, ui->whiteCountText);
    side(230, false, ui->blackDisplay, ui->blackWinnerBadge, ui->blackCountText);
    Label(card, "Versus", "VS", 54, {0, 170}, {120, 70}, TextAnchor::MiddleCenter, UIStyle::TextSecondary,
          true);
    ui->playAgainButton =
        UIKit::PlacedButton(card, "PlayAgain", "Play Again", ButtonStyle::Success, {0, -300}, {600, 140});
    ui->homeButton = UIKit::PlacedButton(card, "Home", "Home", ButtonStyle::Secondary, {0, -450}, {600, 120});
    host->SetActive(true);  // wakes the panel, which hides itself
    match->gameOverPanel = ui;
}

// Hangs the cloth on the camera so that it moves with the view, and sorts it at -10 to lie behind
// sprites of a higher order.
void Background(Camera* camera) {
    GameObject* cloth = GameObject::Create("Background", camera->gameObject());
    auto* r = cloth->AddComponent<SpriteRenderer>();
    r->sprite = ArtSprites::Get(art::UiBackground);
    r->sortingOrder = -10;
    if (r->sprite) {
        // Tall enough for any portrait screen the camera fits the board into.
        float k = 26.0f / r->sprite->worldSize().y;
        // k brings the sprite to a height of 26 world units, and the width gets a further 20
        // percent. A sprite 13 units tall gives k = 2 and a scale of 2.4 by 2, so the picture is
        // slightly stretched sideways.
        cloth->transform().SetLocalScale({k * 1.2f, k});
    }
}

void Build() {
    BoardParts board = BoardLayout::Build();
    Background(board.camera);

    GameObject* matchObject = GameObject::Create("PracticeMatch");
    // Keeps the manager asleep while the board, display and panels are still being made; otherwise
    // its Awake would run with empty references.
    matchObject->SetActive(false);
    auto* match = matchObject->AddComponent<PracticeMatchManager>();
    match->striker = board.striker;
    match->turn = board.turn;
    // The player's side wears the skin equipped in the shop.
    match->whiteStrikerSprite = EquippedStrikerSkin();
    // Without an equipped skin White plays with the classic striker. Black's is fixed to phantom,
    // whatever is equipped.
    if (!match->whiteStrikerSprite)
        match->whiteStrikerSprite = ArtSprites::Get(art::StrikerSprite("classic"));
    match->blackStrikerSprite = ArtSprites::Get(art::StrikerSprite("phantom"));
    match->botAvatar = ArtSprites::Get(art::AvatarSprite(5));
    match->queen = board.queen;
    match->boardWorldSize = BoardValues::BoardSize;

    Hud hud;
    hud.match = match;
    hud.canvas = UIFactory::CreateCanvas("HUD", 10);
    GameObject* root = hud.canvas->gameObject();
    hud.display = root->AddComponent<MatchDisplay>();
    hud.display->striker = board.striker;
    hud.display->sliderContainer = board.sliderContainer;
    hud.display->queen = board.queen;
    hud.display->queenRing = board.queenRing;
    match->display = hud.display;
    // PlayerCards has to come before ClockAndBanner, which uses the avatars it leaves in `hud`.
    TopBar(hud, root);
    PlayerCards(hud, root);
    ClockAndBanner(hud, root);
    match->replay = ReplayControl::Create(root, board);

    ExitPanel(match, root);
    ResultPanel(match, root);
    // Needs the gameOverPanel that ResultPanel has just set, so these two lines can't be swapped.
    match->gameOverPanel->pickerFallback = Picker(root);  // over the result panel
    board.sliderContainer->SetActive(false);              // shown when the match starts

    // From here the manager's lifecycle can start, so anything it needs must be assigned above.
    matchObject->SetActive(true);
}

}  // namespace

// Registers the builder under the same name the picker uses for its practiceScene, so this must
// have run before that scene is loaded.
void RegisterPracticeScene() {
    SceneManager::Register(PracticeSceneName, Build);
}

}  // namespace carrom
