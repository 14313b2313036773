/*
 * Builds a sideways row of room cards with two arrows and a quick play button, and wires up the
 * components that run it. No card is made while the carousel is being built: the room menu
 * receives a filter and a card factory, and calls them when it has rooms to show. The menu then
 * signals that its cards changed, which makes the snap component take in the new set. Arrow clicks
 * reach that same snap component through the arrow controller.
 */
#include "shell/RoomCarousel.h"

#include <algorithm>
#include <string>

#include "account/RoomCatalogue.h"
#include "art/ArtNames.h"
#include "cosmetics/RoomThemes.h"
#include "match/RoomCard.h"
#include "match/RoomMenuController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"
#include "shell/ArrowButtonController.h"
#include "shell/CardScrollSnap.h"

// Canvas units: the view is one card wide, so the carousel shows one card at a time.

namespace carrom {
namespace {

constexpr float kView = 1000;
// Narrower than the view: each slot is a full 1000 units wide, so an 840 card leaves 80 free on
// either side.
constexpr float kCardW = 840, kCardH = 1080;

// The card of one room: name, reward, fee, house cut, rating gate, target, Play, and the lock.
RoomCard* MakeCard(GameObject* content, const RoomDto& room) {
    std::string name = room.code;  // the automation name; a path never holds "/"
    std::replace(name.begin(), name.end(), '/', '_');
    auto* slot = UIFactory::CreateRect(content, name, {kView, kCardH + 40});
    GameObject* s = slot->gameObject();
    Image* panel = UIFactory::CreatePanel(s, "Card", UIStyle::PanelLight, 56);
    UIKit::Put(panel, {0.5f, 0.5f}, {0, 0}, {kCardW, kCardH});
    panel->shadowColor = UIStyle::Shadow;
    panel->outlineWidth = 3;
    panel->outlineColor = {1, 1, 1, 0.10f};
    GameObject* c = panel->gameObject();
    auto* group = c->AddComponent<CanvasGroup>();

    // The component sits on the slot, outside the canvas group, so it can fade the card while the
    // lock beside it stays opaque.
    auto* card = s->AddComponent<RoomCard>();
    card->roomCode = room.code;
    card->canvasGroup = group;
    // The code is captured by value because this runs later, when the room reference may no longer
    // be valid.
    card->themeSource = [code = room.code] { return RoomThemeFor(code); };  // drawn when first played
    card->nameText = UIKit::Label(c, "Name", room.name, 66, {0, 430}, {760, 90}, TextAnchor::MiddleCenter,
                                  UIStyle::TextPrimary, true);
    UIKit::Picture(c, "RewardIcon", ArtSprites::Get(art::IconCoin), {0, 250}, {190, 190});
    UIKit::Label(c, "RewardCaption", "Win", 36, {0, 120}, {600, 50}, TextAnchor::MiddleCenter,
                 UIStyle::TextSecondary);
    // Labels created with empty text are only placed here; their pointers go to the RoomCard,
    // which needs them to show the room's values.
    card->rewardText = UIKit::Label(c, "Reward", "", 70, {0, 55}, {760, 90}, TextAnchor::MiddleCenter,
                                    UIStyle::Accent, true);
    card->entryFeeText = UIKit::Label(c, "EntryFee", "", 44, {0, -40}, {760, 64}, TextAnchor::MiddleCenter);
    card->houseCutText = UIKit::Label(c, "HouseCut", "", 32, {0, -105}, {760, 48}, TextAnchor::MiddleCenter,
                                      UIStyle::TextMuted);
    card->minEloText = UIKit::Label(c, "MinElo", "", 36, {0, -160}, {760, 50}, TextAnchor::MiddleCenter,
                                    UIStyle::TextSecondary);
    card->targetScoreText =
        UIKit::Label(c, "Target", "", 40, {0, -220}, {760, 56}, TextAnchor::MiddleCenter, UIStyle::Accent);
    card->SetPlayButton(UIKit::PlacedButton(c, "Play", "Play", ButtonStyle::Primary, {0, -400}, {560, 150}));

    // Beside the faded card, not in it, and opaque: the disabled Play under it does not show through.
    Image* lock = UIFactory::CreatePanel(s, "Locked", UIStyle::Field, 40);
    // Same -400 offset as Play but larger, 700 by 170 against 560 by 150, so it covers the button
    // completely.
    UIKit::Put(lock, {0.5f, 0.5f}, {0, -400}, {700, 170});
    lock->shadowColor = Color::Clear();
    UIKit::Picture(lock->gameObject(), "Icon", ArtSprites::Get(art::IconLock), {-250, 0}, {90, 90});
    card->lockedReasonText = UIKit::Label(lock->gameObject(), "Reason", "", 44, {50, 0}, {520, 70},
                                          TextAnchor::MiddleCenter, UIStyle::TextPrimary, true);
    card->lockedOverlay = lock->gameObject();
    lock->gameObject()->SetActive(false);
    return card;
}

// Created at the origin; the caller must place it again, measured from the panel's top edge.
Button* Arrow(GameObject* parent, const std::string& name, const char* glyph) {
    return UIKit::PlacedButton(parent, name, glyph, ButtonStyle::Secondary, {0, 0}, {120, 120});
}

}  // namespace

void BuildRoomCarousel(GameObject* panel, float top, bool points, Text* coins, Text* gems) {
    const float viewH = kCardH + 40;
    ScrollRect* scroll = UIFactory::CreateScrollView(panel, "Rooms", {kView, viewH}, false, 0);
    UIKit::Put(scroll, {0.5f, 1}, {0, -top - 40}, {kView, viewH});
    // Without inertia the content does not coast after a drag, which leaves the resting position
    // to the snap component.
    scroll->inertia = false;
    auto* snap = scroll->gameObject()->AddComponent<CardScrollSnap>();
    snap->scroll = scroll;
    GameObject* content = scroll->content->gameObject();

    // Offsets from the top edge are negative. With a top of 200 this is -200 - 40 - 1120 - 80 =
    // -1440.
    const float arrowsY = -top - 40 - viewH - 80;
    auto* arrows = panel->AddComponent<ArrowButtonController>();
    arrows->carousel = snap;
    Button* left = Arrow(panel, "Previous", "◀");
    Button* right = Arrow(panel, "Next", "▶");
    UIKit::Put(left, {0.5f, 1}, {-400, arrowsY}, {120, 120});
    UIKit::Put(right, {0.5f, 1}, {400, arrowsY}, {120, 120});
    arrows->leftArrow = left;
    arrows->rightArrow = right;
    // The click handlers hold a Ref and test it, so a click does nothing once the controller is
    // gone.
    Ref<ArrowButtonController> a = arrows;
    left->onClick.Listen([a] {
        if (a) a->OnLeftClicked();
    });
    right->onClick.Listen([a] {
        if (a) a->OnRightClicked();
    });
    Button* quick =
        UIKit::PlacedButton(panel, "QuickPlay", "Quick Play", ButtonStyle::Success, {0, 0}, {560, 130});
    // Shares the arrows' row: it spans -280 to 280 and the arrows begin at 340 on either side,
    // leaving gaps of 60.
    UIKit::Put(quick, {0.5f, 1}, {0, arrowsY}, {560, 130});
    quick->onClick.Listen([a] {
        if (a) a->OnPlayVsPlayer();
    });

    auto* menu = scroll->gameObject()->AddComponent<RoomMenuController>();
    menu->coinsText = coins;
    menu->gemsText = gems;
    menu->cardsRoot = content;
    // Any mode other than "POINTS", even an empty one, counts as classic.
    menu->roomFilter = [points](const RoomDto& r) { return (r.gameMode == "POINTS") == points; };
    // Holds a plain pointer, so the content object must outlive every call the menu makes.
    menu->makeCard = [content](const RoomDto& r) { return MakeCard(content, r); };
    Ref<CardScrollSnap> s = snap;
    menu->cardsChanged.Listen([s] {
        if (s) s->InitializeCards();
    });
}

}  // namespace carrom
