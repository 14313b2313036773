/*
 * Builds the whole match screen in code and registers that builder under the scene's name. Build
 * makes the board first, then the game state manager on a switched-off object, then the canvas
 * with its cards, clock, chat and panels, passing each new piece to the component that needs it.
 * The helpers make one part each and either return it or store it in the UIManager, MatchDisplay
 * or chat component. Order matters: later children of the canvas draw over earlier ones, and the
 * controller is switched on last, when its references are set.
 */
#include "match/MainScene.h"

#include <string>

#include "account/PlayerAvatarView.h"
#include "art/ArtNames.h"
#include "art/SoundLibrary.h"
#include "board/BoardLayout.h"
#include "board/BoardTurnState.h"
#include "board/PieceMarkSettings.h"
#include "board/QueenHighlight.h"
#include "board/SoundSettingsToggles.h"
#include "board/StrikerController.h"
#include "cosmetics/RoomTheme.h"
#include "match/BotBadge.h"
#include "match/ChatBubbleUI.h"
#include "match/EventBannerUI.h"
#include "match/GameManager.h"
#include "match/GameOverPanel.h"
#include "match/GameStateManager.h"
#include "match/HudBuilder.h"
#include "match/MatchChatUI.h"
#include "match/MatchDisplay.h"
#include "match/ReplayControl.h"
#include "match/RoomMusicPlayer.h"
#include "match/TimerScript.h"
#include "match/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIStyle.h"

// The screen, top to bottom (canvas units on the 1080 x 1920 reference): the top bar (leave,
// whose turn), the two player cards with the turn clock between them, the queen's line; the
// board fills the middle with the striker slider below it and the chat button beside the
// slider. The chat popup, the bubbles, the leave question and the banner are overlays.

namespace carrom {
namespace {

constexpr float kCardWidth = 440, kCardHeight = 300;
constexpr float kCardTop = 175;  // canvas units below the top
constexpr Color kCardColor{0.09f, 0.12f, 0.24f, 0.88f};
constexpr Color kDim{0.02f, 0.03f, 0.08f, 0.72f};

RectTransform* Rect(Component* c) {
    return c->GetComponent<RectTransform>();
}

// One-line text that shrinks to fit its box, down to 0.6 of its size: a 42 name goes no lower than
// 25.2. The position counts from the parent's centre, so a caller that wants another anchor calls
// Place again on the result.
Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vector2 at,
            Vector2 box, TextAnchor align = TextAnchor::MiddleLeft, Color color = UIStyle::TextPrimary,
            bool bold = false) {
    Text* t = UIFactory::CreateText(parent, name, text, size, align, color);
    Rect(t)->Place({0.5f, 0.5f}, at, box);
    t->wrap = false;
    t->bestFit = true;
    t->minFontSize = size * 0.6f;
    if (bold) t->fontStyle = FontStyle::Bold;
    t->shadowColor = {0, 0, 0, 0.35f};
    return t;
}

Image* Picture(GameObject* parent, const std::string& name, const char* art, Vector2 at, Vector2 size) {
    Image* i = UIFactory::CreateImage(parent, name, ArtSprites::Get(art), size);
    Rect(i)->Place({0.5f, 0.5f}, at, size);
    i->preserveAspect = true;
    // Lets a press on an icon through to the button it decorates.
    i->raycastTarget = false;
    return i;
}

// The pieces of one card that Build hands on to the UIManager, the MatchDisplay, the clock and the
// avatar views. The struct itself lives only while the screen is being built. The bot badge stays
// null on the player's own card.
struct Card {
    Image* panel = nullptr;
    GameObject* avatar = nullptr;
    Text* name = nullptr;
    Text* level = nullptr;
    Image* swatch = nullptr;
    Text* count = nullptr;
    GameObject* queen = nullptr;
    GameObject* bubbleAnchor = nullptr;
    GameObject* bot = nullptr;
};

// One player's card: avatar (the clock's ring goes round it), name, level, colour swatch, score
// and the queen badge.
Card PlayerCard(GameObject* parent, const std::string& name, float x, int avatar, bool mine) {
    Card c;
    Image* card = UIFactory::CreatePanel(parent, name, kCardColor, 40);
    // Build passes x as -310 and 310, so the 440-wide cards run from -530 to -90 and from 90 to
    // 530. That leaves a gap of 180 for the clock and 10 units to each edge of the 1080 reference.
    Rect(card)->Place({0.5f, 1}, {x, -kCardTop}, {kCardWidth, kCardHeight});
    card->shadowColor = UIStyle::Shadow;
    card->outlineWidth = 2;
    card->outlineColor = {1, 1, 1, 0.08f};
    c.panel = card;
    GameObject* g = card->gameObject();
    // The sprite name is a temporary string, so the pointer from c_str is valid only until this
    // statement ends.
    c.avatar = Picture(g, "Avatar", art::AvatarSprite(avatar).c_str(), {-120, 30}, {150, 150})->gameObject();
    c.name = Label(g, "Name", mine ? "You" : "Opponent", 42, {95, 80}, {230, 56}, TextAnchor::MiddleLeft,
                   UIStyle::TextPrimary, true);
    c.level =
        Label(g, "Level", "Lv 1", 30, {95, 34}, {230, 40}, TextAnchor::MiddleLeft, UIStyle::TextSecondary);
    // The player's coin colour beside the count of coins pocketed.
    c.swatch = Picture(g, "ColorSwatch", art::CoinWhite, {10, -70}, {64, 64});
    // Hidden at first, like the queen badge below; Build gives both to the MatchDisplay.
    c.swatch->gameObject()->SetActive(false);
    c.count =
        Label(g, "Score", "0", 48, {110, -70}, {150, 60}, TextAnchor::MiddleLeft, UIStyle::Accent, true);
    Image* badge = Picture(g, "QueenBadge", art::Queen, {175, -70}, {64, 64});
    c.queen = badge->gameObject();
    c.queen->SetActive(false);
    c.bubbleAnchor = g;
    // Placed at the avatar's bottom edge: its centre at 30 less half of its 150 height gives -45.
    if (!mine) c.bot = BotBadge::Create(g, {-120, 30 - 75}, 46);
    return c;
}

// The card's avatar picture as an avatar view: its drawn placeholder until a picture loads.
PlayerAvatarView* AvatarView(GameObject* avatar) {
    auto* view = avatar->AddComponent<PlayerAvatarView>();
    view->image = avatar->GetComponent<Image>();
    // The image must already carry its drawn sprite at this point, since that is what gets stored.
    // Without an Image the placeholder stays unset.
    if (Image* image = view->image.get()) view->placeholder = image->sprite;
    return view;
}

// Beside the speaker's avatar, over the name and level of their card for the few seconds it
// shows: the strip under the cards is the banners', and the count, the clock's ring and the turn
// line stay in sight.
ChatBubbleUI* Bubble(GameObject* parent, const std::string& name, float cardX) {
    constexpr Vector2 kSize{240, 110};
    // The card's centre lies 175 + 150 = 325 below the top, so the bubble starts at 213 and, 110
    // high, ends at 323. The name's top is at 217 and the level's foot at 311, so both are
    // covered, while the count starts lower, at 365.
    constexpr float kTop = kCardTop + kCardHeight / 2 - 112;  // the name's top down to the level's foot
    GameObject* host = UIFactory::CreateRect(parent, name, kSize)->gameObject();
    // The 95 is the same offset that the name and level have inside the card, so cardX has to be
    // the x given to PlayerCard.
    Rect(host->GetComponent<RectTransform>())->Place({0.5f, 1}, {cardX + 95, -kTop}, kSize);
    host->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Image* root = UIFactory::CreatePanel(host, "Root", Color::White(), 28);
    Rect(root)->Stretch();
    root->shadowColor = UIStyle::Shadow;
    root->raycastTarget = false;
    Text* text = Label(root->gameObject(), "Text", "", 40, {0, 0}, {214, 88}, TextAnchor::MiddleCenter,
                       Color::Hex(0x1b2340), true);
    // Label adds a shadow; zero alpha takes it away again for dark text on the white bubble.
    text->shadowColor = {0, 0, 0, 0};
    Image* icon = Picture(root->gameObject(), "Icon", art::IconChat, {0, 0}, {80, 80});
    icon->gameObject()->SetActive(false);
    auto* bubble = host->AddComponent<ChatBubbleUI>();
    bubble->root = root->gameObject();
    bubble->text = text;
    bubble->icon = icon;
    return bubble;
}

void TopBar(GameObject* root, UIManager* ui, MatchDisplay* display) {
    Button* back = UIFactory::CreateButton(root, "BackButton", "", ButtonStyle::Secondary, {120, 120});
    Rect(back)->Place({0, 1}, {40, -36}, {120, 120});
    Picture(back->gameObject(), "Icon", art::IconBack, {0, 4}, {64, 64});
    // The handler holds a Ref and tests it, so a press that comes after the UIManager is gone does
    // nothing.
    back->onClick.Listen([ui = Ref<UIManager>(ui)] {
        if (ui) ui->OnBackClicked();
    });
    ui->backButton = back;
    Text* turn = UIFactory::CreateText(root, "TurnText", "Waiting…", 54, TextAnchor::MiddleCenter);
    // Centred and 640 wide, the text runs from 220 to 860 on the 1080 reference and clears the
    // back button, which ends at 160.
    Rect(turn)->Place({0.5f, 1}, {0, -52}, {640, 90});
    turn->fontStyle = FontStyle::Bold;
    turn->shadowColor = {0, 0, 0, 0.45f};
    display->turnText = turn;
}

void LeavePanel(GameObject* root, UIManager* ui) {
    // The dim sheet is the parent of the card, so switching this one object shows or hides the
    // whole question.
    Image* dim = UIFactory::CreatePanel(root, "LeaveConfirm", kDim, 0);
    Rect(dim)->Stretch();
    GameObject* overlay = dim->gameObject();
    Image* card = UIFactory::CreatePanel(overlay, "Card", UIStyle::Panel, 48);
    Rect(card)->Place({0.5f, 0.5f}, {0, 0}, {900, 760});
    card->shadowColor = UIStyle::Shadow;
    card->outlineWidth = 3;
    card->outlineColor = {1, 1, 1, 0.10f};
    GameObject* c = card->gameObject();
    Label(c, "Title", "Leave the match?", 60, {0, 290}, {800, 90}, TextAnchor::MiddleCenter,
          UIStyle::TextPrimary, true);
    Label(c, "Body", "Leaving counts as a loss.", 38, {0, 205}, {800, 60}, TextAnchor::MiddleCenter,
          UIStyle::TextSecondary);
    Toggle* sound = UIFactory::CreateSwitch(c, "SoundSwitch", "Sound effects", true, {760, 110});
    Rect(sound)->Place({0.5f, 0.5f}, {0, 90}, {760, 110});
    Toggle* music = UIFactory::CreateSwitch(c, "MusicSwitch", "Music", true, {760, 110});
    Rect(music)->Place({0.5f, 0.5f}, {0, -30}, {760, 110});
    auto* toggles = c->AddComponent<SoundSettingsToggles>();
    toggles->soundToggle = sound;
    toggles->musicToggle = music;
    // Both buttons capture a copy of this Ref and test it when pressed, as the back button does.
    Ref<UIManager> u = ui;
    Button* stay = UIFactory::CreateButton(c, "Stay", "Stay", ButtonStyle::Primary, {380, 130});
    Rect(stay)->Place({0.5f, 0.5f}, {-200, -250}, {380, 130});
    stay->onClick.Listen([u] {
        if (u) u->OnLeaveCancelled();
    });
    Button* leave = UIFactory::CreateButton(c, "Leave", "Leave", ButtonStyle::Danger, {380, 130});
    Rect(leave)->Place({0.5f, 0.5f}, {200, -250}, {380, 130});
    leave->onClick.Listen([u] {
        if (u) u->OnLeaveConfirmed();
    });
    overlay->SetActive(false);
    ui->leaveConfirmPanel = overlay;
}

// The chat button beside the slider and its popup: emoji on a grid, phrases in a list.
void Chat(GameObject* root, ChatBubbleUI* mine, ChatBubbleUI* theirs) {
    GameObject* host = UIFactory::CreateRect(root, "MatchChat", {1080, 1920})->gameObject();
    Rect(host->GetComponent<RectTransform>())->Stretch();
    host->AddComponent<CanvasGroup>()->blocksRaycasts = true;

    // Made before the panel so that it lies behind it: presses on the panel stay with the panel,
    // and those elsewhere land here.
    Button* catcher =
        UIFactory::CreateButton(host, "OutsideCatcher", "", ButtonStyle::Secondary, {1080, 1920});
    Rect(catcher)->Stretch();
    if (auto* img = catcher->GetComponent<Image>()) img->color = {0, 0, 0, 0.25f};

    Image* panel = UIFactory::CreatePanel(host, "ChatPanel", UIStyle::Panel, 44);
    // The panel starts 300 above the bottom, 20 clear of the chat button, which reaches from 150
    // to 280.
    Rect(panel)->Place({1, 0}, {-40, 300}, {760, 860});
    panel->shadowColor = UIStyle::Shadow;
    panel->outlineWidth = 3;
    panel->outlineColor = {1, 1, 1, 0.10f};
    GameObject* p = panel->gameObject();
    auto* itemsGroup = p->AddComponent<CanvasGroup>();
    Label(p, "Title", "Quick chat", 44, {0, 375}, {680, 64}, TextAnchor::MiddleCenter, UIStyle::Accent, true);
    GameObject* grid = UIFactory::CreateRect(p, "Emoji", {700, 260})->gameObject();
    Rect(grid->GetComponent<RectTransform>())->Place({0.5f, 0.5f}, {0, 190}, {700, 260});
    auto* gl = grid->AddComponent<GridLayoutGroup>();
    // Three cells of 210 and two gaps of 20 take 670 of the 700 width, and two rows take 250 of
    // the 260 height, so six emoji fit.
    gl->cellSize = {210, 115};
    gl->spacing = {20, 20};
    gl->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    gl->constraintCount = 3;
    GameObject* list = UIFactory::CreateRect(p, "Phrases", {700, 420})->gameObject();
    Rect(list->GetComponent<RectTransform>())->Place({0.5f, 0.5f}, {0, -185}, {700, 420});
    auto* ll = list->AddComponent<GridLayoutGroup>();
    // Two cells of 340 and a gap of 20 fill the 700 width exactly. Three rows take 400 of the 420
    // height, so six phrases fit.
    ll->cellSize = {340, 120};
    ll->spacing = {20, 20};
    ll->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    ll->constraintCount = 2;

    // Kept under the host and outside both grids, so the template itself never takes up a cell.
    Button* tpl = UIFactory::CreateButton(host, "ItemTemplate", "", ButtonStyle::Secondary, {340, 120});
    tpl->gameObject()->SetActive(false);

    // A child of the root, made after the host, so it draws above the catcher's dark veil and is
    // not governed by the host's CanvasGroup.
    Button* icon = UIFactory::CreateButton(root, "ChatButton", "", ButtonStyle::Secondary, {130, 130});
    Rect(icon)->Place({1, 0}, {-40, 150}, {130, 130});
    Picture(icon->gameObject(), "Icon", art::IconChat, {0, 0}, {76, 76});

    auto* chat = host->AddComponent<MatchChatUI>();
    chat->chatIconButton = icon;
    chat->panelRoot = p;
    chat->outsideCatcherButton = catcher;
    chat->items = MatchChatUI::DefaultItems();
    chat->emojiGridContainer = grid;
    chat->textListContainer = list;
    chat->itemTemplate = tpl;
    chat->itemsCanvasGroup = itemsGroup;
    chat->myBubble = mine;
    chat->opponentBubble = theirs;
}

SpriteRenderer* Background(Camera* camera) {
    // As a child of the camera the cloth moves with it. The camera must exist by now, so the board
    // has to be built first.
    GameObject* cloth = GameObject::Create("Background", camera->gameObject());
    auto* r = cloth->AddComponent<SpriteRenderer>();
    r->sprite = ArtSprites::Get(art::UiBackground);
    r->sortingOrder = -10;
    // Scales the picture to 26 world units high and stretches its width by a further 1.2: a sprite
    // 13 units high gets k = 2 and a scale of 2.4 by 2. With no sprite the scale is left alone,
    // but the renderer is still returned for the room theme to use.
    if (r->sprite) {
        float k = 26.0f / r->sprite->worldSize().y;
        cloth->transform().SetLocalScale({k * 1.2f, k});
    }
    return r;
}

void Build() {
    // The board comes first because the controller, the display, the replay control and the theme
    // applier are all given parts of it.
    BoardParts board = BoardLayout::Build();
    SpriteRenderer* cloth = Background(board.camera);

    GameObject* controller = GameObject::Create("GameStateManager");
    // Held inactive while its references are filled in; the SetActive(true) that ends Build is its
    // counterpart, and an early return between the two would leave the match without a running
    // controller.
    controller->SetActive(false);
    auto* gsm = controller->AddComponent<GameStateManager>();
    gsm->playerStriker = board.striker;
    gsm->turnState = board.turn;
    gsm->boardSprite = board.boardSprite;
    gsm->sliderObject = board.sliderContainer;
    // The marks setting is read here once, while the screen is being built, to choose between the
    // piece sprites.
    gsm->whitePieceSprite = ArtSprites::Get(art::PieceSprite("white", PieceMarkSettings::On()));
    gsm->blackPieceSprite = ArtSprites::Get(art::PieceSprite("black", PieceMarkSettings::On()));
    // An empty code is read as "classic", and a code without a sprite of its own gets the fallback
    // art. The lambda captures nothing, so it can be called long after Build has returned.
    gsm->skinCatalog = [](const std::string& code) {
        auto sprite = ArtSprites::Get(art::StrikerSprite(code.empty() ? "classic" : code).c_str());
        return sprite ? sprite : ArtSprites::Get(art::StrikerFallback);
    };

    Canvas* canvas = UIFactory::CreateCanvas("HUD", 10);
    GameObject* root = canvas->gameObject();
    GameObject* uiObject = GameObject::Create("UIManager", root);
    auto* ui = uiObject->AddComponent<UIManager>();
    auto* display = root->AddComponent<MatchDisplay>();
    display->striker = board.striker;
    display->sliderContainer = board.sliderContainer;
    display->queen = board.queen;
    display->queenRing = board.queenRing;
    gsm->display = display;
    TopBar(root, ui, display);
    Card mine = PlayerCard(root, "MyCard", -kCardWidth / 2 - 90, art::MyPlaceholderAvatar, true);
    Card theirs =
        PlayerCard(root, "OpponentCard", kCardWidth / 2 + 90, art::OpponentPlaceholderAvatar, false);
    ui->myNameText = mine.name;
    ui->myLevelText = mine.level;
    ui->opponentNameText = theirs.name;
    ui->opponentLevelText = theirs.level;
    ui->opponentBotBadge = theirs.bot;
    // The pairs hold pointers, so the writes reach the display's own two sides and not copies of
    // them.
    for (auto [card, side] : {std::pair{&mine, &display->mine}, std::pair{&theirs, &display->theirs}}) {
        side->card = card->panel;
        side->swatch = card->swatch;
        side->count = card->count;
        side->queenBadge = card->queen;
    }

    // The queen's line under the turn text.
    Text* queen = Label(root, "QueenStatus", "Queen: On board", 30, {0, 0}, {700, 44},
                        TextAnchor::MiddleCenter, UIStyle::TextSecondary);
    // Moves the label from Label's centre anchor to the top: it runs from 128 to 172 and so ends 3
    // units above the cards at 175.
    Rect(queen)->Place({0.5f, 1}, {0, -128}, {700, 44});
    display->queenLine = queen;
    Text* legend = Label(root, "PointsLegend", "Red 50 · White 20 · Black 10", 32, {0, 0}, {700, 48},
                         TextAnchor::MiddleCenter, UIStyle::TextMuted);
    Rect(legend)->Place({0.5f, 0}, {-120, 40}, {700, 48});
    // The legend starts hidden, and the game state manager gets its object so that the line can be
    // switched as a whole.
    legend->gameObject()->SetActive(false);
    gsm->pointsScoreBreakdown = legend->gameObject();

    // The clock sits between the cards; its rings go round the avatars.
    TimerScript* timer = HudBuilder::CreateTurnClock(root, mine.avatar, theirs.avatar);
    // Replaces the builder's own place and size: 150 wide in the gap of 180 leaves 15 units on
    // each side, with the top level with the cards.
    Rect(timer)->Place({0.5f, 1}, {0, -175}, {150, 150});
    display->clock = timer;

    ChatBubbleUI* myBubble = Bubble(root, "MyBubble", -kCardWidth / 2 - 90);
    ChatBubbleUI* oppBubble = Bubble(root, "OpponentBubble", kCardWidth / 2 + 90);
    Chat(root, myBubble, oppBubble);
    // Replay counts the board as busy while a streamed shot is playing; if the manager is gone,
    // the Ref is empty and the answer is false.
    ReplayControl::Create(root, board)->boardBusy = [gsm = Ref<GameStateManager>(gsm)] {
        return gsm && gsm->IsPlayingStreamedShot();
    };
    // Made after the cards, the chat and the bubbles so that the question draws over them.
    LeavePanel(root, ui);
    BuildGameOverPanel(root);
    // The cards' avatars, filled by the game manager once both players are known.
    if (GameManager* gm = GameManager::Instance) {
        gm->myAvatarView = AvatarView(mine.avatar);
        gm->oppAvatarView = AvatarView(theirs.avatar);
    }
    // Banners pop up in the strip between the cards and the board: they hide neither the turn
    // line, the queen's line and the counts above nor the shot being lined up below.
    EventBannerUI* banner = HudBuilder::CreateEventBanner(root);
    // The cards end at 175 + 300 = 475, so the banner starts 3 units below them and reaches down
    // to 568.
    Rect(banner)->Place({0.5f, 1}, {0, -478}, {960, 90});
    // The builder's size of 56 goes with a banner 150 high; at 90 high the text starts smaller.
    banner->messageText->fontSize = 46;
    banner->messageText->minFontSize = 24;  // the longest disconnect text on one line
    display->banner = banner;

    GameObject* music = GameObject::Create("RoomMusicPlayer");
    music->AddComponent<AudioSource>();
    auto* player = music->AddComponent<RoomMusicPlayer>();
    const RoomThemePtr& theme = SelectedRoomTheme::Current();
    // The calm track plays both when no theme is selected and when the selected one has no music
    // of its own.
    player->gameMusic =
        theme && theme->gameMusic ? theme->gameMusic : SoundLibrary::Get().Find(sound::MusicCalm);
    // The selected room's board and background (none chosen: the screen's own).
    auto* applier = controller->AddComponent<RoomThemeApplier>();
    // The applier is added while the controller is still off, so both renderers are set before it
    // is switched on.
    applier->gameBoardRenderer = board.boardSprite;
    applier->gameBackgroundRenderer = cloth;

    // Hidden before the controller starts, so that whatever the controller does with the slider on
    // waking is not undone here.
    board.sliderContainer->SetActive(false);
    controller->SetActive(true);
}

}  // namespace

// Only hands over the builder; nothing is created until the scene manager runs it, so this has to
// be called before the scene is first loaded by name.
void RegisterMainScene() {
    SceneManager::Register(MainSceneName, Build);
}

}  // namespace carrom
