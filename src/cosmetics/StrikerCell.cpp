/*
 * Create builds the widgets of one shop cell and stores references to them; Bind then fills them
 * from a catalogue entry and can be called again with another. SetAffordable refines the button's
 * colours by the wallet and relies on the entry kept by the last Bind. Taps on the cell and on its
 * action button leave as two separate events, and the owner decides what they do.
 */
#include "cosmetics/StrikerCell.h"

#include "account/AmountFormatter.h"
#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

namespace {
constexpr Vector2 kCellSize{310, 440};
}

// The flags pick the button's text: owned and equipped reads "Using", owned but not equipped reads
// "Equip", and an entry not owned shows its price. Every state is written on each call, because
// the cell may have shown another striker before.
void StrikerCell::Bind(const StrikerDto& entry, const std::shared_ptr<Sprite>& image) {
    _data = entry;
    const bool canEquip = entry.owned && !entry.equipped;
    const bool canBuy = !entry.owned && !entry.locked;
    const bool isUsing = entry.owned && entry.equipped;
    if (Text* t = nameText.get()) t->text = entry.name;
    // Without an image the icon keeps the picture it already has, which for a new cell is the
    // fallback.
    if (Image* i = icon.get(); i && image) i->sprite = image;
    if (Image* s = statusIcon.get()) {
        s->sprite = entry.locked ? lockSprite : checkmarkSprite;
        // The checkmark marks what is the player's; a lock what is out of reach.
        s->gameObject()->SetActive(entry.locked || entry.owned);
    }
    if (GameObject* o = lockOverlay.get()) o->SetActive(entry.locked);
    if (Text* t = lockText.get()) t->text = "Unlocks at Lvl " + std::to_string(entry.requiredLevel);
    // A striker in use, or one not owned and still locked, leaves the button disabled.
    if (Button* b = actionButton.get()) b->interactable = canBuy || canEquip;
    // Out of reach by level looks like out of reach by coins: muted, not a dimmed orange that
    // reads as a live price next to one the wallet cannot pay.
    Paint(isUsing ? usingBackground : entry.locked ? unaffordableBackground : defaultBackground);
    if (Text* t = actionLabel.get())
        t->text = isUsing ? "Using" : canEquip ? "Equip" : AmountFormatter::Format(entry.price);
    const bool showCoin = canBuy || entry.locked;
    if (GameObject* c = coinIcon.get()) c->SetActive(showCoin);
    // The coin is 56 wide and centred 88 left of the middle of a 270 wide button, so it covers 19
    // to 75 from the left edge. An inset of 80 clears it; without the coin 24 is enough.
    if (Text* t = actionLabel.get())
        if (auto* rt = t->GetComponent<RectTransform>()) rt->Stretch(showCoin ? 80 : 24, 24, 0, 10);
}

// Only an entry that is for sale depends on the wallet; the others keep the colours Bind gave
// them.
void StrikerCell::SetAffordable(bool affordable) {
    const bool onSale = !_data.owned && !_data.locked;
    if (onSale) Paint(affordable ? defaultBackground : unaffordableBackground);
}

// Both gradient colours are set together, so no end of an earlier look remains.
void StrikerCell::Paint(const Color (&look)[2]) {
    if (Image* bg = actionBackground.get()) {
        bg->color = look[0];
        bg->gradientColor = look[1];
    }
}

void StrikerCell::SetSelected(bool on) {
    if (GameObject* h = selectionHighlight.get()) h->SetActive(on);
}

StrikerCell* StrikerCell::Create(GameObject* parent, const std::string& name) {
    Image* back = UIFactory::CreatePanel(parent, name, UIStyle::PanelLight, 30);
    back->shadowColor = Color::Clear();
    back->GetComponent<RectTransform>()->sizeDelta = kCellSize;
    GameObject* g = back->gameObject();
    auto* select = g->AddComponent<Button>();
    select->targetGraphic = back;
    select->pressedScale = 0.98f;
    auto* cell = g->AddComponent<StrikerCell>();

    Image* ring = UIFactory::CreatePanel(g, "Selected", Color::Clear(), 30);
    ring->outlineWidth = 6;
    ring->outlineColor = UIStyle::Accent;
    // The ring covers the whole cell and must let taps through to the button beneath; the lock
    // panel does the same.
    ring->raycastTarget = false;
    ring->GetComponent<RectTransform>()->Stretch();
    ring->gameObject()->SetActive(false);
    cell->selectionHighlight = ring->gameObject();

    cell->icon = UIKit::Picture(g, "Icon", ArtSprites::Get(art::StrikerFallback), {0, 90}, {190, 190});
    cell->nameText = UIKit::Label(g, "Name", "", 38, {0, -30}, {280, 54}, TextAnchor::MiddleCenter,
                                  UIStyle::TextPrimary, true);
    cell->checkmarkSprite = ArtSprites::Get(art::IconCheck);
    cell->lockSprite = ArtSprites::Get(art::IconLock);

    // The action button is 96 high and centred 160 below the middle of a 440 high cell, so its top
    // is 108 above the cell's bottom edge. The 120 left free at the bottom keeps the dimming off
    // it.
    Image* lock = UIFactory::CreatePanel(g, "Lock", UIKit::DimColor, 30);
    lock->raycastTarget = false;
    auto* lockRect = lock->GetComponent<RectTransform>();
    lockRect->Stretch(0, 0, 0, 120);  // the button stays readable under it
    UIKit::Picture(lock->gameObject(), "Icon", cell->lockSprite, {0, 40}, {90, 90});
    cell->lockText = UIKit::Label(lock->gameObject(), "Text", "", 32, {0, -40}, {280, 50},
                                  TextAnchor::MiddleCenter, UIStyle::Accent, true);
    cell->lockOverlay = lock->gameObject();
    cell->statusIcon = UIKit::Picture(g, "Status", cell->checkmarkSprite, {115, 180}, {56, 56});

    Button* action = UIKit::PlacedButton(g, "Action", "", ButtonStyle::Primary, {0, -160}, {270, 96});
    cell->actionButton = action;
    cell->actionBackground = action->GetComponent<Image>();
    // Taken from the fresh button before any Bind repaints it, so the normal look follows the
    // primary button style.
    cell->defaultBackground[0] = cell->actionBackground->color;
    cell->defaultBackground[1] = cell->actionBackground->gradientColor;
    cell->usingBackground[0] = UIStyle::Success;
    cell->usingBackground[1] = Color::Hex(0x2a9d47);
    cell->unaffordableBackground[0] = Color::Hex(0x6a7394);
    cell->unaffordableBackground[1] = Color::Hex(0x474f70);
    cell->actionLabel = action->gameObject()->GetComponentInChildren<Text>();
    cell->coinIcon =
        UIKit::Picture(action->gameObject(), "Coin", ArtSprites::Get(art::IconCoin), {-88, 4}, {56, 56})
            ->gameObject();

    // The whole cell selects and the inner button acts. Both events pass the cell itself, so one
    // handler can serve the entire grid.
    UIKit::OnClick(select, cell, [](StrikerCell& c) { c.OnClicked.Raise(&c); });
    UIKit::OnClick(action, cell, [](StrikerCell& c) { c.OnActionClicked.Raise(&c); });
    return cell;
}

}  // namespace carrom
