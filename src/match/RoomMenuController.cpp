/*
 * Keeps the room cards and wallet texts in step with the account. Enabling the menu subscribes to
 * wallet changes and normally refreshes: cached rooms are bound at once, then a fetch binds the
 * newer catalogue. Both paths end in BindCards, which matches cards to rooms by code and creates
 * missing cards when a maker is set.
 */
#include "match/RoomMenuController.h"

#include <map>
#include <string>

#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "account/RoomCatalogue.h"
#include "match/RoomCard.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace carrom {

void RoomMenuController::Awake() {
    FindCards();
}

// Rebuilds the list from scratch, searching under cardsRoot or, without one, under every root of
// the active scene.
void RoomMenuController::FindCards() {
    _cards.clear();
    std::vector<RoomCard*> found;
    if (cardsRoot)
        found = cardsRoot->GetComponentsInChildren<RoomCard>(includeInactiveCards);
    else
        for (const auto& root : Engine::Get().ActiveScene().roots()) {
            auto more = root->GetComponentsInChildren<RoomCard>(includeInactiveCards);
            found.insert(found.end(), more.begin(), more.end());
        }
    for (RoomCard* c : found) _cards.emplace_back(c);
}

void RoomMenuController::OnEnable() {
    // The callback captures this directly, so OnDisable must drop the subscription.
    if (AuthManager* auth = AuthManager::Instance)
        _wallet = auth->OnWalletChanged.Subscribe(
            [this](std::int32_t coins, std::int32_t gems) { ShowWallet(coins, gems); });
    ShowAccountWallet();
    if (refreshOnEnable) Refresh();
}

void RoomMenuController::OnDisable() {
    _wallet = {};
}

void RoomMenuController::ShowWallet(std::int32_t coins, std::int32_t gems) {
    if (coinsText) coinsText->text = AmountFormatter::Format(coins);
    if (gemsText) gemsText->text = AmountFormatter::Format(gems);
}

void RoomMenuController::ShowAccountWallet() {
    if (AuthManager* auth = AuthManager::Instance) ShowWallet(auth->Coins(), auth->Gems());
}

void RoomMenuController::Refresh() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) return;
    if (auth->CachedRooms()) {
        ShowAccountWallet();
        BindFromAccount(*auth->CachedRooms());
    }
    // Runs even after a cached bind, so the cards are bound a second time when the fetch succeeds.
    StartCoroutine(FetchAndBind());
}

Task<> RoomMenuController::FetchAndBind() {
    std::optional<RoomCatalogue> catalogue = co_await AuthManager::Instance->FetchRooms();
    ShowAccountWallet();
    // A failed fetch leaves the cards as they were last bound.
    if (catalogue) BindFromAccount(*catalogue);
}

void RoomMenuController::BindFromAccount(const RoomCatalogue& catalogue) {
    AuthManager* auth = AuthManager::Instance;
    const std::int32_t coins = auth ? auth->Coins() : 0;
    const std::int32_t gems = catalogue.wallet ? catalogue.wallet->gems : 0;
    // Without a profile the rating is taken as 1000, so rooms asking for more are locked.
    const std::int32_t elo = auth && auth->Profile() ? auth->Profile()->elo : 1000;
    BindCards(catalogue, coins, gems, elo);
}

void RoomMenuController::BindCards(const RoomCatalogue& catalogue, std::int32_t coins, std::int32_t gems,
                                   std::int32_t elo) {
    // The pointers refer into catalogue.rooms and are used only during this call. If a code
    // repeats, the last room replaces earlier ones.
    std::map<std::string, const RoomDto*> byCode;
    for (const RoomDto& r : catalogue.rooms)
        if (!r.code.empty()) byCode[r.code] = &r;
    if (_cards.empty()) FindCards();
    if (makeCard) {
        bool added = false;
        for (const RoomDto& r : catalogue.rooms) {
            // Skips rooms without a code, earlier duplicates of a code and rooms the filter
            // refuses. With two rooms coded "A", only the second passes.
            if (r.code.empty() || byCode[r.code] != &r || (roomFilter && !roomFilter(r))) continue;
            bool has = false;
            for (const auto& c : _cards) has = has || (c && c->roomCode == r.code);
            if (has) continue;
            if (RoomCard* made = makeCard(r)) {
                _cards.emplace_back(made);
                added = true;
            }
        }
        // Raised once for the whole batch, before the new cards are bound below.
        if (added) cardsChanged.Raise();
    }
    for (const auto& c : _cards) {
        if (!c) continue;
        auto it = byCode.find(c->roomCode);
        // A card whose code is not in the catalogue is bound to null, which locks it.
        c->Bind(it == byCode.end() ? nullptr : it->second, coins, gems, elo);
    }
}

}  // namespace carrom
