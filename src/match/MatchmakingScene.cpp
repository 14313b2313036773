/*
 * Builds the waiting screen in code and registers that builder under the scene's name. A helper
 * makes one column for each player, and the builder adds the rest and copies the widget pointers
 * into a MatchmakingUI on a host object. The host stays inactive until everything is wired. After
 * that the controller drives the texts, visibility and animations through those pointers.
 */
#include "match/MatchmakingScene.h"

#include <string>

#include "account/PlayerAvatarView.h"
#include "art/ArtNames.h"
#include "art/SoundLibrary.h"
#include "cosmetics/RoomTheme.h"
#include "match/BotBadge.h"
#include "match/MatchmakingUI.h"
#include "match/UIAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"

// The screen, top to bottom (canvas units on the 1080 x 1920 reference): the logo, the two
// players side by side with "VS" between them (a turning ring round the opponent while
// searching, a glow popping in when found), the reward to win, the status line, Cancel.

namespace carrom {
namespace {

// Side of the square avatar picture; the rings round it are sized from this: 324 for the accent
// ring, 390 for the searching ring, 530 for the glow.
constexpr float kAvatar = 300;
// Distance of each column's centre from the middle. An avatar then ends 270 - 150 = 120 units from
// the centre line, which leaves 240 between the two for "VS".
constexpr float kSide = 270;
constexpr float kPlayersY = 120;

struct Side {
    GameObject* root = nullptr;
    Text* name = nullptr;
    Text* level = nullptr;
    PlayerAvatarView* view = nullptr;
};

// Makes one player's column and returns the parts the controller fills later. Name and level start
// empty, and `placeholder` picks the avatar sprite shown until a real one is set.
Side PlayerSide(GameObject* parent, const std::string& name, float x, int placeholder) {
    Side s;
    auto* rt = UIFactory::CreateRect(parent, name, {440, 560});
    UIKit::Put(rt, {0.5f, 0.5f}, {x, kPlayersY}, {440, 560});
    s.root = rt->gameObject();
    // Created before the avatar so that it lies beneath it; being 24 units wider, it shows as a
    // rim of 12 all round.
    Image* ring =
        UIKit::Picture(s.root, "Ring", ArtSprites::Get(art::UiCircle), {0, 80}, {kAvatar + 24, kAvatar + 24});
    ring->color = UIStyle::Accent;
    Image* avatar = UIKit::Picture(s.root, "Avatar", ArtSprites::Get(art::AvatarSprite(placeholder)), {0, 80},
                                   {kAvatar, kAvatar});
    s.view = s.root->AddComponent<PlayerAvatarView>();
    s.view->image = avatar;
    // The sprite the picture starts with also serves as the view's placeholder.
    s.view->placeholder = avatar->sprite;
    s.name = UIKit::Label(s.root, "Name", "", 48, {0, -130}, {420, 70}, TextAnchor::MiddleCenter,
                          UIStyle::TextPrimary, true);
    s.level = UIKit::Label(s.root, "Level", "", 36, {0, -195}, {420, 50}, TextAnchor::MiddleCenter,
                           UIStyle::TextSecondary);
    return s;
}

void Build() {
    Canvas* canvas = UIFactory::CreateCanvas("MatchmakingCanvas");
    GameObject* root = canvas->gameObject();
    Image* back =
        UIFactory::CreateImage(root, "Background", ArtSprites::Get(art::UiBackground), {1080, 1920});
    // Stretched over the canvas, so the 1080 x 1920 given above doesn't limit it on a screen of
    // another shape.
    back->GetComponent<RectTransform>()->Stretch();
    back->raycastTarget = false;

    Image* logo = UIKit::Picture(root, "Logo", ArtSprites::Get(art::IconTrophy), {0, 0}, {260, 260});
    // Anchored again to the top edge, so logo and title keep their distance from the top whatever
    // the canvas height.
    UIKit::Put(logo, {0.5f, 1}, {0, -190}, {260, 260});
    Text* title = UIKit::Label(root, "Title", "Online Match", 64, {0, 0}, {900, 90}, TextAnchor::MiddleCenter,
                               UIStyle::TextPrimary, true);
    UIKit::Put(title, {0.5f, 1}, {0, -480}, {900, 90});

    Side me = PlayerSide(root, "Me", -kSide, art::MyPlaceholderAvatar);
    Side opp = PlayerSide(root, "Opponent", kSide, art::OpponentPlaceholderAvatar);
    // The same 80 units up as the avatars inside their columns, so "VS" is level with their
    // centres.
    UIKit::Label(root, "Versus", "VS", 80, {0, kPlayersY + 80}, {160, 110}, TextAnchor::MiddleCenter,
                 UIStyle::Accent, true);

    // Searching: a glow ring turning round the opponent; found: the glow pops in and stays.
    Image* search = UIKit::Picture(opp.root, "Searching", ArtSprites::Get(art::UiTimerRing), {0, 80},
                                   {kAvatar + 90, kAvatar + 90});
    search->color = UIStyle::Accent;
    auto* searching = search->gameObject()->AddComponent<UIAnimation>();
    searching->motion = UIAnimation::Motion::Spin;
    Image* glow = UIKit::Picture(opp.root, "Found", ArtSprites::Get(art::UiGlowRing), {0, 80},
                                 {kAvatar + 230, kAvatar + 230});
    auto* found = glow->gameObject()->AddComponent<UIAnimation>();
    found->motion = UIAnimation::Motion::PopIn;
    // Hidden from the start, as nobody has been found yet; the controller reaches it through the
    // found animator.
    glow->gameObject()->SetActive(false);
    // Over the glow, across the foot of the avatar.
    GameObject* bot = BotBadge::Create(opp.root, {0, 80 - kAvatar / 2}, 66);

    // One parent for caption, icon and amount, so the controller can hide or show the whole reward
    // at once.
    auto* rewardRow = UIFactory::CreateRect(root, "Reward", {900, 120});
    UIKit::Put(rewardRow, {0.5f, 0.5f}, {0, -250}, {900, 120});
    UIKit::Label(rewardRow->gameObject(), "Caption", "Win", 44, {-170, 0}, {200, 80}, TextAnchor::MiddleRight,
                 UIStyle::TextSecondary);
    UIKit::Picture(rewardRow->gameObject(), "Icon", ArtSprites::Get(art::IconCoin), {-20, 0}, {90, 90});
    // The box's left edge is at 180 - 150 = 30 and the icon ends at -20 + 45 = 25, so the
    // left-aligned amount starts close to the icon however many digits it has.
    Text* reward = UIKit::Label(rewardRow->gameObject(), "Amount", "", 64, {180, 0}, {300, 90},
                                TextAnchor::MiddleLeft, UIStyle::Accent, true);

    Text* status = UIKit::Label(root, "Status", "Searching for opponent", 46, {0, -420}, {980, 80},
                                TextAnchor::MiddleCenter, UIStyle::TextPrimary);
    Button* cancel =
        UIKit::PlacedButton(root, "Cancel", "Cancel", ButtonStyle::Secondary, {0, -640}, {520, 140});

    GameObject* host = GameObject::Create("MatchmakingUI", root);
    // Inactive while the components are added and wired, so that Awake and Start find the fields
    // set.
    host->SetActive(false);
    auto* ui = host->AddComponent<MatchmakingUI>();
    ui->myAvatar = me.root;
    ui->oppAvatar = opp.root;
    ui->myNameText = me.name;
    ui->myLevelText = me.level;
    ui->myAvatarView = me.view;
    ui->oppNameText = opp.name;
    ui->oppLevelText = opp.level;
    ui->oppBotBadge = bot;
    ui->oppAvatarView = opp.view;
    ui->statusText = status;
    ui->cancelButton = cancel;
    ui->searchingAnimator = searching;
    ui->foundAnimator = found;
    ui->rewardAmountText = reward;
    ui->rewardRoot = rewardRow->gameObject();
    for (int i = 0; i < art::AvatarCount; ++i)
        ui->slotMachineAvatarSprites.push_back(ArtSprites::Get(art::AvatarSprite(i)));
    // The controller tests each clip before playing it, so one that comes back null just stays
    // silent.
    const SoundLibrary& sounds = SoundLibrary::Get();
    ui->searchingLoopClip = sounds.Find(sound::SearchingLoop);
    ui->matchFoundClip = sounds.Find(sound::MatchFound);
    ui->coinFallClip = sounds.Find(sound::CoinFall);

    auto* theme = host->AddComponent<RoomThemeApplier>();
    theme->matchmakingBackgroundImage = back;
    theme->matchmakingLogoImage = logo;
    // Must stay last: this is what sets the controller and the theme going.
    host->SetActive(true);
}

}  // namespace

// Has to run before anything loads the scene by this name; it hands over the builder and builds
// nothing yet.
void RegisterMatchmakingScene() {
    SceneManager::Register(MatchmakingSceneName, Build);
}

}  // namespace carrom
