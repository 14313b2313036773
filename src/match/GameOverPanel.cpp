/*
 * Builds the game-over card and the cancelled-match dialog in code and hands their widgets to a
 * new GameManager. The manager's object is created inactive and switched on as the last step, so
 * that its Awake and Start find the fields filled. Both overlays are left hidden; the manager
 * opens one of them when the match ends. Clicks reach it through Bind, which does nothing once the
 * manager is gone.
 */
#include "match/GameOverPanel.h"

#include <string>

#include "account/PlayerAvatarView.h"
#include "art/ArtNames.h"
#include "art/SoundLibrary.h"
#include "cosmetics/RoomTheme.h"
#include "match/BotBadge.h"
#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"

// The panel (canvas units, from the card's centre): the result over both players (winner's
// trophy above the avatar), the reward, the rematch row (button, waiting line, or the offer
// with Accept and Decline) with its status line, and Menu.

namespace carrom {
namespace {

constexpr float kCardW = 960, kCardH = 1320;

// Carries the widgets of one column back to the builder. The pointers do not own anything; the
// scene objects do.
struct Side {
    PlayerAvatarView* view = nullptr;
    Text* name = nullptr;
    Text* level = nullptr;
    GameObject* badge = nullptr;
    GameObject* bot = nullptr;
};

// Columns are 400 wide and stand at -220 and 220, so they cover -420 to -20 and 20 to 420. That
// leaves 40 units between them and 60 to each edge of the 960 card.
Side PlayerColumn(GameObject* card, const std::string& name, float x, int placeholder) {
    Side s;
    auto* rt = UIFactory::CreateRect(card, name, {400, 460});
    UIKit::Put(rt, {0.5f, 0.5f}, {x, 260}, {400, 460});
    GameObject* g = rt->gameObject();
    // The ring is created before the avatar so that it lies behind it. At 244 against 224 it shows
    // as a rim 10 units wide.
    Image* ring = UIKit::Picture(g, "Ring", ArtSprites::Get(art::UiCircle), {0, 40}, {244, 244});
    ring->color = UIStyle::Accent;
    Image* avatar =
        UIKit::Picture(g, "Avatar", ArtSprites::Get(art::AvatarSprite(placeholder)), {0, 40}, {224, 224});
    s.view = g->AddComponent<PlayerAvatarView>();
    s.view->image = avatar;
    s.view->placeholder = avatar->sprite;
    // The trophy reaches down to 195 - 55 = 140 while the ring's top is at 40 + 122 = 162, so it
    // overlaps the rim by 22 units. It is created later and therefore lies in front.
    s.badge = UIKit::Picture(g, "WinnerBadge", ArtSprites::Get(art::IconTrophy), {0, 195}, {110, 110})
                  ->gameObject();
    s.name = UIKit::Label(g, "Name", "", 46, {0, -125}, {380, 64}, TextAnchor::MiddleCenter,
                          UIStyle::TextPrimary, true);
    s.level = UIKit::Label(g, "Level", "", 34, {0, -182}, {380, 48}, TextAnchor::MiddleCenter,
                           UIStyle::TextSecondary);
    s.bot = BotBadge::Create(g, {0, -72}, 54);
    return s;
}

template <typename F>
Button* Bind(Button* b, GameManager* gm, F handler) {
    // The click handler holds a Ref rather than the raw pointer, so it can tell on each click
    // whether the manager still exists.
    Ref<GameManager> m = gm;
    b->onClick.Listen([m, handler] {
        if (m) (m.get()->*handler)();
    });
    return b;
}

// Built with an empty message, since OnMatchVoided picks the wording by who left. OK shares its
// handler with the Menu button, so closing the dialog leaves the match.
void VoidedDialog(GameObject* root, GameManager* gm) {
    UIKit::Overlay o = UIKit::DimmedCard(root, "MatchCancelled", {900, 620});
    UIKit::Label(o.card, "Title", "Match Cancelled", 58, {0, 200}, {800, 90}, TextAnchor::MiddleCenter,
                 UIStyle::TextPrimary, true);
    Text* message =
        UIFactory::CreateText(o.card, "Message", "", 40, TextAnchor::MiddleCenter, UIStyle::TextSecondary);
    UIKit::Put(message, {0.5f, 0.5f}, {0, 30}, {780, 220});
    // Both possible messages are sentences too long for one line of 780 units at this size.
    message->wrap = true;
    Bind(UIKit::PlacedButton(o.card, "OK", "OK", ButtonStyle::Primary, {0, -200}, {420, 140}), gm,
         &GameManager::OnBackToMenuClicked);
    o.root->SetActive(false);
    gm->voidedDialog = o.root;
    gm->voidedMessageText = message;
}

}  // namespace

GameManager* BuildGameOverPanel(GameObject* root) {
    GameObject* host = GameObject::Create("GameManager", root);
    // Inactive before the component is added: otherwise Awake could run while the references are
    // still empty.
    host->SetActive(false);
    auto* gm = host->AddComponent<GameManager>();

    UIKit::Overlay o = UIKit::DimmedCard(root, "GameOver", {kCardW, kCardH});
    GameObject* card = o.card;
    // Lower than centre: the board's top strip stays readable above it.
    card->GetComponent<RectTransform>()->anchoredPosition.y = -90;
    // First child of the card, so the texts and buttons added after it are drawn on top.
    Image* back = UIFactory::CreateImage(card, "Background", nullptr, {kCardW, kCardH});
    back->GetComponent<RectTransform>()->Stretch();
    back->preserveAspect = false;    // fills the card: the rays bear the stretch, bare bands would not
    back->color = {1, 1, 1, 0.35f};  // under the texts: a theme's picture, softened
    // The picture covers the whole card and must not catch clicks.
    back->raycastTarget = false;
    // ShowGameOverPanel switches it on if the applied theme has supplied a sprite.
    back->gameObject()->SetActive(false);
    gm->resultText = UIKit::Label(card, "Result", "", 78, {0, 570}, {880, 110}, TextAnchor::MiddleCenter,
                                  UIStyle::Accent, true);
    Side me = PlayerColumn(card, "Me", -220, art::MyPlaceholderAvatar);
    Side opp = PlayerColumn(card, "Opponent", 220, art::OpponentPlaceholderAvatar);
    UIKit::Label(card, "Versus", "VS", 60, {0, 300}, {120, 80}, TextAnchor::MiddleCenter, UIStyle::TextMuted,
                 true);

    gm->rewardLabelText = UIKit::Label(card, "RewardLabel", "", 40, {0, -40}, {700, 56},
                                       TextAnchor::MiddleCenter, UIStyle::TextSecondary);
    // The horizontal places of the coin and the amount are provisional: CentreRewardRow moves both
    // once the amount is known and keeps the height.
    gm->rewardIcon =
        UIKit::Picture(card, "RewardIcon", ArtSprites::Get(art::IconCoin), {-150, -120}, {90, 90})
            ->gameObject();
    // Left alignment matters here. CentreRewardRow places the box by its left edge, and the digits
    // grow rightwards from there.
    gm->rewardAmountText = UIKit::Label(card, "RewardAmount", "", 72, {60, -120}, {320, 100},
                                        TextAnchor::MiddleLeft, UIStyle::Accent, true);

    auto* rematch = UIFactory::CreateRect(card, "Rematch", {880, 300});
    // The row runs from -170 down to -470, and the amount above it, 100 high at -120, ends at
    // -170.
    UIKit::Put(rematch, {0.5f, 0.5f}, {0, -320}, {880, 300});  // clear of the reward row
    GameObject* r = rematch->gameObject();
    Button* request =
        Bind(UIKit::PlacedButton(r, "RequestButton", "Rematch", ButtonStyle::Success, {0, 40}, {560, 140}),
             gm, &GameManager::OnRematchRequestClicked);
    // The waiting line, the request button and the offer share one centre, because they replace
    // one another.
    auto* waiting = UIFactory::CreateRect(r, "Waiting", {880, 140});
    UIKit::Put(waiting, {0.5f, 0.5f}, {0, 40}, {880, 140});
    Text* waitingText = UIKit::Label(waiting->gameObject(), "Text", "", 44, {0, 0}, {860, 80},
                                     TextAnchor::MiddleCenter, UIStyle::TextPrimary);
    waiting->gameObject()->SetActive(false);
    auto* offer = UIFactory::CreateRect(r, "Offer", {880, 260});
    UIKit::Put(offer, {0.5f, 0.5f}, {0, 40}, {880, 260});
    GameObject* of = offer->gameObject();
    Text* offerText = UIKit::Label(of, "Text", "Rematch?", 46, {0, 70}, {860, 70}, TextAnchor::MiddleCenter,
                                   UIStyle::TextPrimary, true);
    Bind(UIKit::PlacedButton(of, "Accept", "Accept", ButtonStyle::Success, {-200, -40}, {360, 130}), gm,
         &GameManager::OnRematchAcceptClicked);
    Bind(UIKit::PlacedButton(of, "Decline", "Decline", ButtonStyle::Danger, {200, -40}, {360, 130}), gm,
         &GameManager::OnRematchDeclineClicked);
    of->SetActive(false);
    // A child of the card and not of the rematch row, so the closing message stays visible after
    // HideRematch.
    Text* status = UIKit::Label(card, "RematchStatus", "", 36, {0, -455}, {860, 56}, TextAnchor::MiddleCenter,
                                UIStyle::TextSecondary);
    Bind(UIKit::PlacedButton(card, "Menu", "Menu", ButtonStyle::Secondary, {0, -560}, {420, 120}), gm,
         &GameManager::OnBackToMenuClicked);

    // From here on the manager works through these references alone; a widget missing from this
    // list would stay as it was built.
    gm->gameOverMenu = o.root;
    gm->myWinnerBadge = me.badge;
    gm->oppWinnerBadge = opp.badge;
    gm->myAvatarViewGameOver = me.view;
    gm->oppAvatarViewGameOver = opp.view;
    gm->myNameTextGameOver = me.name;
    gm->myLevelTextGameOver = me.level;
    gm->oppNameTextGameOver = opp.name;
    gm->oppLevelTextGameOver = opp.level;
    gm->oppBotBadgeGameOver = opp.bot;
    gm->rematchRoot = r;
    gm->rematchRequestButton = request;
    gm->rematchWaitingPanel = waiting->gameObject();
    gm->rematchWaitingText = waitingText;
    gm->rematchOfferPanel = of;
    gm->rematchOfferText = offerText;
    gm->rematchStatusText = status;
    gm->coinFallClip = SoundLibrary::Get().Find(sound::CoinFall);
    // Hidden before the manager wakes, so the panel does not flash up at the start of the match.
    o.root->SetActive(false);
    VoidedDialog(root, gm);

    auto* theme = host->AddComponent<RoomThemeApplier>();
    // The manager applies the theme itself just before the panel opens.
    theme->applyOnStart = false;
    theme->gameOverBackgroundImage = back;
    gm->themeApplier = theme;
    // The last step of the set-up, once the fields and the theme are in place.
    host->SetActive(true);
    return gm;
}

}  // namespace carrom
