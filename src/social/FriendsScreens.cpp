// Sections: shared bits · friend rows · request rows · add-friend panel · friends panel ·
// challenge layer.
#include "social/FriendsScreens.h"

#include "account/PlayerAvatarView.h"
#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIKit.h"
#include "social/AddFriendPanel.h"
#include "social/AddFriendResultRow.h"
#include "social/ChallengeCountdown.h"
#include "social/ChallengeInvitePopup.h"
#include "social/ChallengeManager.h"
#include "social/ChallengeStakePicker.h"
#include "social/FriendRequestRow.h"
#include "social/FriendRow.h"
#include "social/FriendsUI.h"

namespace carrom {
namespace {

constexpr float kWide = 1000;
// Friend and request rows are 40 narrower than the kWide lists that hold them.
constexpr Vector2 kRowSize{960, 170};
constexpr int kChallengeSortingOrder = 900;  // over the screens, under the shared dialog

// Callers use the result without a check, so `c` must sit on an object that has a RectTransform.
RectTransform* RectOf(Component* c) {
    return c->GetComponent<RectTransform>();
}

// A round avatar with a ring, at `at` in the parent.
PlayerAvatarView* Avatar(GameObject* parent, Vector2 at, float size) {
    // Ring and picture share a centre and the picture is 10 smaller, which leaves a rim 5 wide: a
    // size of 124 gives a picture of 114. Neither takes raycasts, so a touch on the avatar is not
    // caught by it.
    Image* ring = UIFactory::CreateImage(parent, "AvatarRing", ArtSprites::Get(art::UiCircle), {size, size});
    UIKit::Put(ring, {0.5f, 0.5f}, at, {size, size});
    ring->color = UIStyle::FieldOutline;
    ring->raycastTarget = false;
    Image* picture = UIFactory::CreateImage(parent, "Avatar", nullptr, {size - 10, size - 10});
    UIKit::Put(picture, {0.5f, 0.5f}, at, {size - 10, size - 10});
    picture->raycastTarget = false;
    auto* view = parent->AddComponent<PlayerAvatarView>();
    view->image = picture;
    view->placeholder = ArtSprites::Get(art::AvatarSprite(0));
    // The picture was created without a sprite, so the placeholder fills it until the view is told
    // what to show.
    picture->sprite = view->placeholder;
    return view;
}

// Sets the size but no position, which leaves the placing to the list container the row is created
// in.
Image* RowBack(GameObject* parent, const std::string& name, Vector2 size) {
    Image* back = UIFactory::CreatePanel(parent, name, UIStyle::PanelLight, 30);
    back->shadowColor = Color::Clear();
    back->outlineWidth = 2;
    back->outlineColor = {1, 1, 1, 0.06f};
    RectOf(back)->sizeDelta = size;
    return back;
}

Button* SmallButton(GameObject* parent, const std::string& name, const std::string& label, ButtonStyle style,
                    Vector2 at, Vector2 size) {
    Button* b = UIKit::PlacedButton(parent, name, label, style, at, size);
    // Labels stay on one line and may shrink from 34 to 22 to fit, so a longer word does not spill
    // out of a narrow button. Icon buttons pass an empty label and get a picture added by the
    // caller.
    if (Text* t = b->gameObject()->GetComponentInChildren<Text>()) {
        t->fontSize = 34;
        t->wrap = false;
        t->bestFit = true;
        t->minFontSize = 22;
    }
    return b;
}

// A dimmed cover with three dots: the row or popup is waiting for the server.
GameObject* BusyCover(GameObject* parent, Vector2 at, Vector2 size) {
    Image* cover = UIFactory::CreatePanel(parent, "Busy", Color{0.05f, 0.07f, 0.15f, 0.75f}, 24);
    cover->shadowColor = Color::Clear();
    UIKit::Put(cover, {0.5f, 0.5f}, at, size);
    UIKit::Label(cover->gameObject(), "Dots", "•••", 48, {0, 0}, size, TextAnchor::MiddleCenter,
                 UIStyle::Accent, true);
    // Starts hidden; the object is returned so that the row or popup can switch it on while it
    // waits.
    cover->gameObject()->SetActive(false);
    return cover->gameObject();
}

// ---- Friend rows ----

FriendRow* MakeFriendRow(GameObject* container) {
    // Positions are measured from the row's centre, so with a width of 960 the edges lie at -480
    // and 480. The avatar begins at -395 - 62 = -457 and the remove button ends at 417 + 43 = 460.
    GameObject* g = RowBack(container, "Friend", kRowSize)->gameObject();
    auto* row = g->AddComponent<FriendRow>();
    row->avatar = Avatar(g, {-395, 0}, 124);

    Image* medal = UIFactory::CreateImage(g, "Rank", ArtSprites::Get(art::UiCircle), {58, 58});
    // The medal overlaps the avatar's upper left: it spans -469 to -411 across and 19 to 77 up,
    // still inside the row, whose top is at 85.
    UIKit::Put(medal, {0.5f, 0.5f}, {-440, 48}, {58, 58});
    medal->raycastTarget = false;
    Text* rank = UIKit::Label(medal->gameObject(), "Number", "1", 34, {0, 0}, {56, 56},
                              TextAnchor::MiddleCenter, UIStyle::BackgroundBottom, true);
    rank->shadowColor = Color::Clear();
    // Badge and medal image are the same object, held once for switching on and off and once for
    // tinting. The number is its child, so hiding the badge hides the number too.
    row->rankBadge = medal->gameObject();
    row->medalImage = medal;
    row->rankText = rank;

    row->usernameText = UIKit::Label(g, "Name", "", 42, {-100, 34}, {430, 58}, TextAnchor::MiddleLeft,
                                     UIStyle::TextPrimary, true);
    // The second line is tightly packed: level spans -317 to -207, tier icon -203 to -167, tier
    // -165 to -25, coin icon -20 to 16 and coins 22 to 142, with Play starting at 150. Widening
    // one of them means moving its neighbours.
    row->levelText = UIKit::Label(g, "Level", "", 30, {-262, -32}, {110, 44}, TextAnchor::MiddleLeft,
                                  UIStyle::TextSecondary);
    row->tierIcon = UIKit::Picture(g, "TierIcon", ArtSprites::Get(art::IconTrophy), {-185, -32}, {36, 36});
    row->tierText = UIKit::Label(g, "Tier", "", 30, {-95, -32}, {140, 44}, TextAnchor::MiddleLeft);
    // Not stored in the row, because Bind changes nothing about it; the tier icon above is kept
    // since Bind tints it.
    UIKit::Picture(g, "CoinIcon", ArtSprites::Get(art::IconCoin), {-2, -32}, {36, 36});
    row->coinsText = UIKit::Label(g, "Coins", "", 30, {82, -32}, {120, 44}, TextAnchor::MiddleLeft,
                                  UIStyle::TextSecondary);

    Image* dot = UIFactory::CreateImage(g, "StatusDot", ArtSprites::Get(art::UiCircle), {26, 26});
    UIKit::Put(dot, {0.5f, 0.5f}, {170, 36}, {26, 26});
    dot->raycastTarget = false;
    row->statusDot = dot;
    row->statusText = UIKit::Label(g, "Status", "", 32, {250, 36}, {130, 46}, TextAnchor::MiddleLeft);
    Button* play = SmallButton(g, "Play", "Play", ButtonStyle::Success, {250, -34}, {200, 78});
    play->colors.disabledColor = Color{0.45f, 0.45f, 0.5f, 0.55f};  // plainly not for now
    row->playButton = play;
    Button* remove = SmallButton(g, "Remove", "", ButtonStyle::Ghost, {417, 0}, {86, 86});
    UIKit::Picture(remove->gameObject(), "Icon", ArtSprites::Get(art::IconClose), {0, 0}, {44, 44});
    row->removeButton = remove;
    // Wire reads the button fields, so it has to follow their assignment.
    row->Wire();
    return row;
}

// ---- Request rows ----

FriendRequestRow* MakeRequestRow(GameObject* container) {
    GameObject* g = RowBack(container, "Request", kRowSize)->gameObject();
    auto* row = g->AddComponent<FriendRequestRow>();
    row->avatar = Avatar(g, {-395, 0}, 124);
    row->usernameText = UIKit::Label(g, "Name", "", 42, {-130, 28}, {370, 58}, TextAnchor::MiddleLeft,
                                     UIStyle::TextPrimary, true);
    row->tierText = UIKit::Label(g, "Tier", "", 30, {-130, -30}, {370, 44}, TextAnchor::MiddleLeft);
    row->acceptButton = SmallButton(g, "Accept", "Accept", ButtonStyle::Success, {150, 0}, {200, 90});
    row->declineButton = SmallButton(g, "Decline", "Decline", ButtonStyle::Secondary, {365, 0}, {210, 90});
    // One cover spans both buttons: Accept starts at 50 and Decline ends at 470, while the cover
    // runs from 37 to 477. Moving or widening a button means adjusting these numbers.
    row->busyOverlay = BusyCover(g, {257, 0}, {440, 110});
    row->Wire();
    return row;
}

// ---- Add-friend panel ----

AddFriendResultRow* MakeResultRow(GameObject* container) {
    // Smaller than a friend row because the results list in the add-friend card is 900 wide, not
    // kWide.
    GameObject* g = RowBack(container, "Result", {860, 140})->gameObject();
    auto* row = g->AddComponent<AddFriendResultRow>();
    row->avatar = Avatar(g, {-355, 0}, 104);
    row->usernameText = UIKit::Label(g, "Name", "", 40, {-90, 24}, {400, 54}, TextAnchor::MiddleLeft,
                                     UIStyle::TextPrimary, true);
    row->tierText = UIKit::Label(g, "Tier", "", 30, {-90, -28}, {400, 42}, TextAnchor::MiddleLeft);
    Button* action = SmallButton(g, "Action", "ADD", ButtonStyle::Primary, {310, 0}, {210, 86});
    row->actionButton = action;
    // SmallButton returns just the button, so its label is looked up among the children to give
    // the row both.
    row->actionLabel = action->gameObject()->GetComponentInChildren<Text>();
    row->Wire();
    return row;
}

AddFriendPanel* BuildAddFriend(GameObject* panel) {
    UIKit::Overlay overlay = UIKit::DimmedCard(panel, "AddFriend", {1000, 1440});
    GameObject* card = overlay.card;
    // The component sits on the overlay root, the same object that is hidden at the end of this
    // function, so panel and component become active together.
    auto* ui = overlay.root->AddComponent<AddFriendPanel>();
    ui->root = overlay.root;
    UIKit::Label(card, "Title", "Add Friend", 56, {-120, 640}, {700, 80}, TextAnchor::MiddleLeft,
                 UIStyle::Accent, true);
    Button* close = SmallButton(card, "Close", "", ButtonStyle::Secondary, {420, 640}, {100, 100});
    UIKit::Picture(close->gameObject(), "Icon", ArtSprites::Get(art::IconClose), {0, 0}, {56, 56});
    ui->closeButton = close;

    // Own code.
    Image* mine = UIFactory::CreatePanel(card, "MyCode", UIStyle::Field, 30);
    mine->shadowColor = Color::Clear();
    // Inside this bar, 450 to each side of its centre, the caption ends at -60 where the code
    // begins, and the code ends at 240, 20 short of the Copy button.
    UIKit::Put(mine, {0.5f, 0.5f}, {0, 510}, {900, 120});
    UIKit::Label(mine->gameObject(), "Caption", "Your friend code", 32, {-240, 0}, {360, 50},
                 TextAnchor::MiddleLeft, UIStyle::TextSecondary);
    ui->myCodeText = UIKit::Label(mine->gameObject(), "Code", "", 44, {90, 0}, {300, 60},
                                  TextAnchor::MiddleLeft, UIStyle::TextPrimary, true);
    ui->copyCodeButton =
        SmallButton(mine->gameObject(), "Copy", "Copy", ButtonStyle::Secondary, {345, 0}, {170, 84});

    // Search by name.
    UIKit::Label(card, "SearchCaption", "Find by username", 34, {0, 400}, {900, 50}, TextAnchor::MiddleLeft,
                 UIStyle::TextSecondary);
    InputField* search =
        UIFactory::CreateInputField(card, "Search", "Username", ContentType::Standard, {900, 116});
    UIKit::Put(search, {0.5f, 0.5f}, {0, 320}, {900, 116});
    ui->searchField = search;
    // Placed inside the right end of the search field, which reaches to 450, so showing it moves
    // nothing else.
    Image* spinner = UIKit::BusySlot(card, "Searching", ArtSprites::Get(art::UiGlowRing), {390, 320}, 70);
    ui->searchingIndicator = spinner->gameObject();

    UIKit::ListView* results = UIKit::ScrollList(card, "Results", {900, 600}, "");
    // With a height of 600 around -40 the list runs from 260 down to -340, just under the search
    // field, whose lower edge is at 262, and above the code caption, which begins at -365.
    UIKit::Put(results, {0.5f, 0.5f}, {0, -40}, {900, 600});
    ui->resultsContainer = results->content.get();
    ui->emptyState = results->emptyState.get();
    ui->emptyStateText = results->emptyText.get();

    // Request by code.
    UIKit::Label(card, "CodeCaption", "Add by friend code", 34, {0, -390}, {900, 50}, TextAnchor::MiddleLeft,
                 UIStyle::TextSecondary);
    InputField* code =
        UIFactory::CreateInputField(card, "Code", "Friend code", ContentType::Standard, {600, 116});
    UIKit::Put(code, {0.5f, 0.5f}, {-150, -470}, {600, 116});
    ui->codeField = code;
    // Field and button together fill the same 900 as the search field: the field spans -450 to 150
    // and the button 170 to 450.
    ui->sendCodeButton = SmallButton(card, "SendCode", "Send", ButtonStyle::Primary, {310, -470}, {280, 116});
    Text* status = UIKit::Label(card, "CodeStatus", "", 34, {0, -580}, {900, 90}, TextAnchor::MiddleCenter,
                                UIStyle::TextSecondary);
    // Unlike the button labels this text may wrap, and it can shrink to 22, so a longer server
    // message has a chance to fit the 90 of height.
    status->wrap = true;
    status->bestFit = true;
    status->minFontSize = 22;
    ui->codeStatusText = status;
    // The row builder is private to this file, so the panel receives it as a function and needs no
    // knowledge of the layout.
    ui->makeResultRow = MakeResultRow;
    ui->Wire();
    overlay.root->SetActive(false);
    return ui;
}

// ---- Friends panel ----

UIKit::ListView* PanelList(GameObject* panel, const std::string& name, const std::string& empty, float top) {
    // The height of 1000 given here is replaced below, where the list is stretched to follow its
    // parent.
    UIKit::ListView* list = UIKit::ScrollList(panel, name, {kWide, 1000}, empty);
    auto* rt = RectOf(list);
    rt->anchorMin = {0.5f, 0};
    rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    // With anchors at the parent's bottom and top, this is a difference from the parent's height.
    // For a top of 160 in a parent 1500 high, the list is 1500 - 180 = 1320 high and runs from 160
    // to 1480, leaving 20 free at the bottom.
    rt->sizeDelta = {kWide, -(top + 20)};
    rt->anchoredPosition = {0, -top};
    return list;
}

}  // namespace

FriendsUI* BuildFriendsPanel(GameObject* panel) {
    // Set up first, so the challenge layer exists before FriendsUI becomes active.
    EnsureChallengeManager();
    GameObject* host = GameObject::Create("FriendsUI", panel);
    // Kept inactive while the fields below are filled in and switched on after Wire, so FriendsUI
    // first becomes active with its widgets in place.
    host->SetActive(false);
    auto* ui = host->AddComponent<FriendsUI>();

    UIKit::TabBar* tabs = UIKit::Tabs(panel, "Tabs", {"Friends", "Requests"}, {kWide, 120});
    UIKit::Put(tabs, {0.5f, 1}, {0, -24}, {kWide, 120});
    ui->tabs = tabs;
    // Index 1 is "Requests" in the label list above; changing the order of the labels would put
    // the badge on the wrong tab.
    GameObject* requestsTab = tabs->tabs[1]->gameObject();
    Image* badge = UIFactory::CreatePanel(requestsTab, "Badge", UIKit::ErrorColor, 30);
    badge->shadowColor = Color::Clear();
    // Lets a tap on the badge through to the tab button under it.
    badge->raycastTarget = false;
    UIKit::Put(badge, {1, 1}, {-6, -6}, {92, 56});
    ui->requestsBadgeText = UIKit::Label(badge->gameObject(), "Count", "", 32, {0, 0}, {88, 52},
                                         TextAnchor::MiddleCenter, UIStyle::TextPrimary, true);
    ui->requestsBadge = badge->gameObject();
    badge->gameObject()->SetActive(false);

    // Friends tab: count, sort, add and invite over the list.
    auto* listPanelRt = UIFactory::CreateRect(panel, "FriendsTab");
    // The 160 clears the tab bar, which starts 24 down and is 120 high and so ends at 144. The
    // Requests tab uses the same inset, so both contents start at one height.
    listPanelRt->Stretch(0, 0, 160, 0);
    GameObject* friendsTab = listPanelRt->gameObject();
    ui->friendsListPanel = friendsTab;
    auto* barRt = UIFactory::CreateRect(friendsTab, "Toolbar", {kWide, 110});
    UIKit::Put(barRt, {0.5f, 1}, {0, 0}, {kWide, 110});
    GameObject* bar = barRt->gameObject();
    // The toolbar items share the 1000 of width: count -500 to -270, sort -240 to 90, add 115 to
    // 295 and invite 305 to 495.
    ui->countText = UIKit::Label(bar, "Count", "Friends: 0/100", 34, {-385, 0}, {230, 60},
                                 TextAnchor::MiddleLeft, UIStyle::TextSecondary, true);
    Dropdown* sort = UIFactory::CreateDropdown(bar, "Sort", {"Online", "Name A–Z", "Rating"}, {330, 96});
    UIKit::Put(sort, {0.5f, 0.5f}, {-75, 0}, {330, 96});
    ui->sortDropdown = sort;
    ui->addFriendButton = SmallButton(bar, "AddFriend", "+ Add", ButtonStyle::Primary, {205, 0}, {180, 96});
    ui->inviteButton = SmallButton(bar, "Invite", "My code", ButtonStyle::Secondary, {400, 0}, {190, 96});
    ui->inviteStatusText = UIKit::Label(friendsTab, "InviteStatus", "", 30, {0, 0}, {kWide, 44},
                                        TextAnchor::MiddleCenter, UIStyle::Success);
    // Anchored to the top middle, so the line keeps its distance from the toolbar when the panel's
    // height changes.
    UIKit::Put(ui->inviteStatusText.get(), {0.5f, 1}, {0, -130}, {kWide, 44});
    UIKit::ListView* friends = PanelList(friendsTab, "List", "No friends yet — tap + Add to find some", 160);
    ui->friendsContainer = friends->content.get();
    ui->friendsEmptyLabel = friends->emptyState.get();

    // Requests tab.
    auto* reqRt = UIFactory::CreateRect(panel, "RequestsTab");
    reqRt->Stretch(0, 0, 160, 0);
    GameObject* reqTab = reqRt->gameObject();
    ui->requestsListPanel = reqTab;
    // A top of 10 is enough because this tab has no toolbar; the friends list starts at 160 to
    // leave room for one.
    UIKit::ListView* requests = PanelList(reqTab, "List", "No friend requests", 10);
    ui->requestsContainer = requests->content.get();
    ui->requestsEmptyLabel = requests->emptyState.get();
    // The friends list stays active, so the panel starts on the first tab.
    reqTab->SetActive(false);

    ui->addFriendPanel = BuildAddFriend(panel);
    ui->makeFriendRow = MakeFriendRow;
    ui->makeRequestRow = MakeRequestRow;
    ui->Wire();
    host->SetActive(true);
    return ui;
}

// ---- Challenge layer ----

namespace {

ChallengeStakePicker* BuildPicker(GameObject* root) {
    UIKit::Overlay overlay = UIKit::DimmedCard(root, "StakePicker", {960, 1300});
    // The picker goes on the canvas root, not on the overlay, so it stays active while its card is
    // hidden.
    auto* picker = root->AddComponent<ChallengeStakePicker>();
    picker->root = overlay.root;
    picker->titleText = UIKit::Label(overlay.card, "Title", "", 54, {-60, 560}, {760, 80},
                                     TextAnchor::MiddleLeft, UIStyle::Accent, true);
    UIKit::Label(overlay.card, "Hint", "Pick the stake for this match", 34, {0, 480}, {860, 50},
                 TextAnchor::MiddleLeft, UIStyle::TextSecondary);
    Button* close = SmallButton(overlay.card, "Close", "", ButtonStyle::Secondary, {400, 560}, {100, 100});
    UIKit::Picture(close->gameObject(), "Icon", ArtSprites::Get(art::IconClose), {0, 0}, {56, 56});
    picker->closeButton = close;
    UIKit::ListView* list = UIKit::ScrollList(overlay.card, "Stakes", {880, 1040}, "");
    UIKit::Put(list, {0.5f, 0.5f}, {0, -90}, {880, 1040});
    // The picker gets no reference to the empty state, so it is switched off here for good as far
    // as this builder goes.
    list->emptyState->SetActive(false);
    picker->rowsContainer = list->content.get();
    Image* loading =
        UIKit::BusySlot(overlay.card, "Loading", ArtSprites::Get(art::UiGlowRing), {0, 200}, 120);
    picker->loadingIndicator = loading->gameObject();
    // The row component sits on the button itself, which makes the whole row the click target. The
    // button's own label is blank, since name and fee are separate texts aligned to opposite
    // sides.
    picker->makeRow = [](GameObject* container) {
        Button* b = UIFactory::CreateButton(container, "Stake", "", ButtonStyle::Secondary, {860, 140});
        auto* row = b->gameObject()->AddComponent<ChallengeStakeOptionRow>();
        row->button = b;
        row->nameText = UIKit::Label(b->gameObject(), "Name", "", 42, {-120, 0}, {560, 60},
                                     TextAnchor::MiddleLeft, UIStyle::TextPrimary, true);
        row->feeText = UIKit::Label(b->gameObject(), "Fee", "", 38, {270, 0}, {260, 60},
                                    TextAnchor::MiddleRight, UIStyle::Accent, true);
        row->Wire();
        return row;
    };
    picker->Wire();
    overlay.root->SetActive(false);
    return picker;
}

// The waiting card has no component of its own beyond the countdown; its parts go straight into
// the manager's fields, so this must run before the manager's Wire.
void BuildWaiting(GameObject* root, ChallengeManager* manager) {
    UIKit::Overlay overlay = UIKit::DimmedCard(root, "ChallengeWaiting", {900, 640});
    GameObject* card = overlay.card;
    UIKit::Label(card, "Title", "Challenge sent", 54, {0, 230}, {800, 80}, TextAnchor::MiddleCenter,
                 UIStyle::Accent, true);
    Text* message =
        UIFactory::CreateText(card, "Message", "", 40, TextAnchor::MiddleCenter, UIStyle::TextPrimary);
    UIKit::Put(message, {0.5f, 0.5f}, {0, 110}, {800, 120});
    manager->waitingMessageText = message;
    Text* count = UIKit::Label(card, "Countdown", "", 72, {0, -40}, {300, 100}, TextAnchor::MiddleCenter,
                               UIStyle::TextPrimary, true);
    // The countdown lives on the card, inside the overlay, so it is active just while the overlay
    // is.
    auto* countdown = card->AddComponent<ChallengeCountdown>();
    countdown->text = count;
    manager->waitingCountdown = countdown;
    manager->waitingCancelButton = UIKit::PlacedButton(card, "Cancel", "Cancel", ButtonStyle::Danger,
                                                       {0, -210}, {500, UIStyle::ButtonHeight});
    manager->waitingPanel = overlay.root;
}

ChallengeInvitePopup* BuildPopup(GameObject* root) {
    UIKit::Overlay overlay = UIKit::DimmedCard(root, "ChallengeInvite", {920, 900});
    GameObject* card = overlay.card;
    auto* popup = root->AddComponent<ChallengeInvitePopup>();
    popup->root = overlay.root;
    UIKit::Label(card, "Title", "Challenge!", 60, {0, 370}, {800, 90}, TextAnchor::MiddleCenter,
                 UIStyle::Accent, true);
    // Avatar adds its view to the parent it is given, so the challenger gets a separate 200 square
    // instead of the view landing on the card.
    auto* avatarRt = UIFactory::CreateRect(card, "Challenger", {200, 200});
    UIKit::Put(avatarRt, {0.5f, 0.5f}, {0, 200}, {200, 200});
    popup->avatar = Avatar(avatarRt->gameObject(), {0, 0}, 190);
    Text* message =
        UIFactory::CreateText(card, "Message", "", 42, TextAnchor::MiddleCenter, UIStyle::TextPrimary);
    UIKit::Put(message, {0.5f, 0.5f}, {0, 0}, {820, 150});
    popup->messageText = message;
    Text* count = UIKit::Label(card, "Countdown", "", 56, {0, -130}, {300, 80}, TextAnchor::MiddleCenter,
                               UIStyle::TextSecondary, true);
    auto* countdown = card->AddComponent<ChallengeCountdown>();
    countdown->text = count;
    popup->countdown = countdown;
    popup->declineButton = UIKit::PlacedButton(card, "Decline", "Decline", ButtonStyle::Ghost, {-200, -320},
                                               {360, UIStyle::ButtonHeight});
    popup->acceptButton = UIKit::PlacedButton(card, "Accept", "Accept", ButtonStyle::Success, {200, -320},
                                              {360, UIStyle::ButtonHeight});
    // Covers both answers at once: the buttons reach from -380 to 380 and the cover from -390 to
    // 390.
    popup->busyOverlay = BusyCover(card, {0, -320}, {780, 150});
    popup->Wire();
    // Hides the overlay but not the popup component, which is on the canvas root and so can still
    // react and show it.
    overlay.root->SetActive(false);
    return popup;
}

}  // namespace

ChallengeManager* EnsureChallengeManager() {
    // Later calls return the existing manager and build nothing, so building the friends panel
    // again does not add a second canvas.
    if (ChallengeManager::Instance) return ChallengeManager::Instance;
    Canvas* canvas = UIFactory::CreateCanvas("ChallengeCanvas", kChallengeSortingOrder);
    GameObject* root = canvas->gameObject();
    auto* manager = root->AddComponent<ChallengeManager>();  // claims the instance and keeps the canvas
    manager->stakePicker = BuildPicker(root);
    BuildWaiting(root, manager);
    manager->invitePopup = BuildPopup(root);
    // Runs last because the picker, the waiting parts and the popup have to be in the manager's
    // fields before it is wired.
    manager->Wire();
    return manager;
}

}  // namespace carrom
