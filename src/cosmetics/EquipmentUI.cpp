/*
 * Draws the manager's cached catalogue into reusable cells and sends taps back to it as Equip or
 * Purchase calls. OnEnable subscribes to catalogue, failure, wallet and tab events, draws what is
 * cached and then starts a fetch; OnDisable drops the subscriptions. Catalogue and wallet changes
 * both lead to Render, which rebinds the cells and restores the selection. BuildEquipmentPanel
 * creates the widgets and fills the component's references before it activates it.
 */
#include "cosmetics/EquipmentUI.h"

#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "cosmetics/EquipmentManager.h"
#include "cosmetics/StrikerCell.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

// Each rule gets its own pass, so a remembered code late in the list still beats an equipped entry
// before it. With A, B equipped and C, remembering C gives 2, remembering an unlisted code gives
// 1, and with nothing equipped either the result is 0.
int EquipmentUI::ChooseSelection(const std::vector<StrikerDto>& shown, const std::string& rememberedCode) {
    for (size_t i = 0; i < shown.size(); ++i)
        if (!rememberedCode.empty() && shown[i].code == rememberedCode) return static_cast<int>(i);
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].equipped) return static_cast<int>(i);
    return shown.empty() ? -1 : 0;
}

void EquipmentUI::OnEnable() {
    if (EquipmentManager* m = EquipmentManager::Ensure()) {
        // The callbacks hold a Ref and test it before use, so an event that arrives after the
        // component is gone does nothing.
        Ref<EquipmentUI> self = this;
        _changed = m->OnStrikersChanged.Subscribe([self] {
            if (self) self->Render();
        });
        _failed = m->OnActionFailed.Subscribe([self](const std::string& code, const std::string& error) {
            Log::Warning("[Equipment] {} action failed and was rolled back: {}", code, error);
            if (!self) return;
            UIKit::SetStatus(self->statusText.get(), error, UIKit::Tone::Error);
            // The refusal may come from a copy gone stale (bought elsewhere): read it again.
            self->StartCoroutine(self->Fetch(false));
        });
    }
    if (AuthManager* auth = AuthManager::Instance) {
        Ref<EquipmentUI> self = this;
        _wallet = auth->OnWalletChanged.Subscribe([self](std::int32_t, std::int32_t) {
            if (self) self->Render();
        });
    }
    if (UIKit::TabBar* bar = tabs.get()) {
        Ref<EquipmentUI> self = this;
        _tab = bar->onTabSelected.Subscribe([self](int i) {
            if (self) self->ShowTab(static_cast<Tab>(i));
        });
    }
    // The status is cleared first so an old refusal doesn't greet the player. Render then shows
    // the cached copy at once, and the fetch corrects it when the server answers.
    UIKit::SetStatus(statusText.get(), "");
    ShowTab(Tab::Strikers);
    Render();
    StartCoroutine(Fetch(true));
}

void EquipmentUI::OnDisable() {
    _changed.Reset();
    _failed.Reset();
    _wallet.Reset();
    _tab.Reset();
}

// A successful read needs no drawing here, since FetchCatalog raises OnStrikersChanged when it
// replaces the copy. The re-read after a refusal passes false, so its own failure doesn't
// overwrite the refusal on the status line.
Task<> EquipmentUI::Fetch(bool sayFailure) {
    EquipmentManager* m = EquipmentManager::Instance;
    if (!m) co_return;
    auto fetch = m->FetchCatalog();
    EquipmentManager::CatalogResult r = co_await fetch;
    if (!r.ok && sayFailure) UIKit::SetStatus(statusText.get(), r.error, UIKit::Tone::Error);
}

void EquipmentUI::ShowTab(Tab tab) {
    if (UIKit::TabBar* bar = tabs.get()) bar->Select(static_cast<int>(tab), false);
    const bool strikers = tab == Tab::Strikers;
    if (GameObject* g = gridRoot.get()) g->SetActive(strikers);
    if (GameObject* d = detailRoot.get()) d->SetActive(strikers);
    if (GameObject* p = placeholderPanel.get()) p->SetActive(!strikers);
    if (Text* t = placeholderText.get(); t && !strikers)
        t->text = tab == Tab::Discs ? "Discs coming soon" : "Powers coming soon";
}

// Returns null without a catalogue and logs a warning for an unknown code, but still hands back
// whatever TryGetSprite left in sprite. Callers check for null and then keep the picture they
// have.
std::shared_ptr<Sprite> EquipmentUI::ImageFor(const std::string& code) const {
    if (!skinCatalog) {
        Log::Warning("[Equipment] No StrikerSkinCatalog assigned on EquipmentUI.");
        return nullptr;
    }
    std::shared_ptr<Sprite> sprite;
    if (!skinCatalog->TryGetSprite(code, sprite))
        Log::Warning("[Equipment] No skin image for striker code \"{}\"; using the fallback image.", code);
    return sprite;
}

void EquipmentUI::Render() {
    static const std::vector<StrikerDto> none;
    const std::vector<StrikerDto>& catalog =
        EquipmentManager::Instance ? EquipmentManager::Instance->CachedStrikers : none;
    // Read before the cells are rebound: cells belong to positions, so after Bind the same cell
    // may carry another striker's code.
    const std::string remembered = _selected ? _selected->Code() : std::string();
    GameObject* content = gridContent.get();
    if (!content) return;
    // Cells are only ever added. Going from 5 entries to 8 makes three more, and going back to 5
    // hides those three in the loop below. The click handlers are attached once, at creation, and
    // get the cell as argument, so rebinding needs no new ones.
    while (cells.size() < catalog.size()) {
        StrikerCell* cell = StrikerCell::Create(content, "Cell" + std::to_string(cells.size()));
        Ref<EquipmentUI> self = this;
        cell->OnClicked.Listen([self](StrikerCell* c) {
            if (self) self->Select(c);
        });
        cell->OnActionClicked.Listen([self](StrikerCell* c) {
            if (self) self->OnActionClicked(c);
        });
        cells.push_back(cell);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        StrikerCell* cell = cells[i].get();
        if (!cell) continue;
        const bool shown = i < catalog.size();
        cell->gameObject()->SetActive(shown);
        // The highlight is cleared on hidden cells too, so one that is shown again later doesn't
        // come back selected.
        cell->SetSelected(false);
        if (!shown) continue;
        cell->Bind(catalog[i], ImageFor(catalog[i].code));
        // Must follow Bind, because SetAffordable judges by the entry just bound and repaints the
        // background Bind chose. A price equal to the balance counts as affordable.
        if (AuthManager::Instance) cell->SetAffordable(catalog[i].price <= AuthManager::Instance->Coins());
    }
    // The loop has already cleared the highlights, so Select has no old cell to unmark. The bounds
    // check turns -1, for an empty catalogue, into a null cell.
    _selected = nullptr;
    const int pick = ChooseSelection(catalog, remembered);
    Select(pick >= 0 && pick < static_cast<int>(cells.size()) ? cells[pick].get() : nullptr);
}

// The old cell is unmarked before the new one is marked, so selecting the same cell twice leaves
// it highlighted. Null clears the name and description and leaves the icon as it was.
void EquipmentUI::Select(StrikerCell* cell) {
    if (StrikerCell* old = _selected.get()) old->SetSelected(false);
    _selected = cell;
    if (!cell) {
        if (Text* t = detailName.get()) t->text = "";
        if (Text* t = detailDescription.get()) t->text = "";
        return;
    }
    cell->SetSelected(true);
    if (Image* i = detailIcon.get())
        if (auto sprite = ImageFor(cell->Code())) i->sprite = sprite;
    if (Text* t = detailName.get()) t->text = cell->Data().name;
    if (Text* t = detailDescription.get()) t->text = cell->Data().description;
}

void EquipmentUI::OnActionClicked(StrikerCell* cell) {
    if (!cell) return;
    Select(cell);
    // A copy, because Equip raises OnStrikersChanged before it returns, and the Render that
    // follows rebinds this cell.
    const StrikerDto d = cell->Data();
    Log::Info("[Equipment] Action tapped: {} owned={} equipped={} locked={}", d.code, d.owned, d.equipped,
              d.locked);
    // Nothing is left to do for a striker in use, and one locked by level can't be bought; the tap
    // still selected it above. What remains is either owned, to equip, or for sale.
    if (d.owned && d.equipped) return;
    if (!d.owned && d.locked) return;
    UIKit::SetStatus(statusText.get(), "");
    if (d.owned) {
        OpResult r = EquipmentManager::Ensure()->Equip(d.code);
        if (!r.ok) {
            Log::Warning("[Equipment] Equip rejected immediately: {}", r.message);
            UIKit::SetStatus(statusText.get(), r.message, UIKit::Tone::Error);
        }
        return;
    }
    if (!dialogs.confirm) {
        Log::Warning("[Equipment] No confirm dialog; buying {} without asking", d.code);
        Buy(d.code);
        return;
    }
    Ref<EquipmentUI> self = this;
    // The dialog may answer long after this method returns, so it keeps its own copy of the code
    // and a Ref, not the cell, which may show another striker by then.
    const std::string code = d.code;
    dialogs.confirm("Buy striker?", "Buy " + d.name + " for " + AmountFormatter::Format(d.price) + " coins?",
                    "Buy", [self, code] {
                        if (self) self->Buy(code);
                    });
}

// Only the immediate refusals of the local checks are reported here; a refusal by the server
// arrives later through OnActionFailed.
void EquipmentUI::Buy(const std::string& code) {
    OpResult r = EquipmentManager::Ensure()->Purchase(code);
    if (!r.ok) {
        Log::Warning("[Equipment] Purchase rejected immediately: {}", r.message);
        UIKit::SetStatus(statusText.get(), r.message, UIKit::Tone::Error);
    }
}

// ---- The panel ----

EquipmentUI* BuildEquipmentPanel(GameObject* panel, PanelDialogs dialogs) {
    constexpr float kWide = 1000;
    GameObject* host = GameObject::Create("EquipmentUI", panel);
    // Kept inactive while it is wired, since OnEnable uses the tab bar, grid and status references
    // set below and would skip those still null.
    host->SetActive(false);
    auto* ui = host->AddComponent<EquipmentUI>();
    ui->skinCatalog = StrikerSkinCatalog::FromArt();
    ui->dialogs = std::move(dialogs);

    // The labels must stay in the order of the Tab enum, because the selected index is cast
    // straight to Tab.
    UIKit::TabBar* tabs = UIKit::Tabs(panel, "Tabs", {"Discs", "Strikers", "Powers"}, {kWide, 110});
    UIKit::Put(tabs, {0.5f, 1}, {0, -30}, {kWide, 110});
    ui->tabs = tabs;

    Image* detail = UIFactory::CreatePanel(panel, "Detail", UIStyle::Panel, 36);
    UIKit::Put(detail, {0.5f, 1}, {0, -165}, {kWide, 250});
    GameObject* d = detail->gameObject();
    ui->detailRoot = d;
    ui->detailIcon = UIKit::Picture(d, "Icon", nullptr, {-380, 0}, {200, 200});
    ui->detailName = UIKit::Label(d, "Name", "", 52, {110, 60}, {700, 70}, TextAnchor::MiddleLeft,
                                  UIStyle::TextPrimary, true);
    Text* description =
        UIFactory::CreateText(d, "Description", "", 36, TextAnchor::UpperLeft, UIStyle::TextSecondary);
    UIKit::Put(description, {0.5f, 0.5f}, {110, -40}, {700, 110});
    ui->detailDescription = description;

    Text* status = UIKit::StatusLine(panel, "Status", "", kWide);
    UIKit::Put(status, {0.5f, 1}, {0, -430}, {kWide, 60});
    status->alignment = TextAnchor::MiddleCenter;
    ui->statusText = status;

    ScrollRect* scroll = UIFactory::CreateScrollView(panel, "Grid", {kWide, 900}, true, 0);
    auto* srt = scroll->GetComponent<RectTransform>();
    // Anchored to the panel's full height with the pivot at the top: the view starts 500 below the
    // top edge and is 520 shorter than the panel. In a panel 1500 high it is 980 high and ends 20
    // above the bottom.
    srt->anchorMin = {0.5f, 0};
    srt->anchorMax = {0.5f, 1};
    srt->pivot = {0.5f, 1};
    srt->sizeDelta = {kWide, -520};
    srt->anchoredPosition = {0, -500};
    auto* grid = UIFactory::CreateRect(scroll->content->gameObject(), "Cells", {kWide, 0});
    auto* layout = grid->gameObject()->AddComponent<GridLayoutGroup>();
    // Three columns fill the width exactly: 3 x 310 plus 2 x 35 is 1000, which is kWide. Change
    // the cell size, spacing and column count together.
    layout->cellSize = {310, 440};
    layout->spacing = {35, 30};
    layout->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 3;
    layout->fitContentHeight = true;
    layout->childAlignment = TextAnchor::UpperCenter;
    ui->gridRoot = scroll->gameObject();
    ui->gridContent = grid->gameObject();

    Text* soon = UIKit::EmptyState(panel, "ComingSoon", "", {kWide, 300});
    UIKit::Put(soon, {0.5f, 1}, {0, -500}, {kWide, 300});
    ui->placeholderPanel = soon->gameObject();
    ui->placeholderText = soon;
    soon->gameObject()->SetActive(false);

    // Activated last, so the first OnEnable finds everything in place, subscribes, draws and
    // starts the fetch.
    host->SetActive(true);
    return ui;
}

}  // namespace carrom
