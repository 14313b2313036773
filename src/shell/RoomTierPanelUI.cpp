/*
 * Lists the rooms of one game mode as text rows. Showing the panel fills it at once from the
 * cached catalogue, then starts a fetch that fills it again when a catalogue arrives.
 */
#include "shell/RoomTierPanelUI.h"

#include <algorithm>

#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "platform/ui/UIKit.h"

namespace carrom {

namespace {

std::string Fee(const RoomDto& room) {
    // A room that is not paid reads "FREE" whatever its fee or currency fields hold.
    if (!room.paid) return "FREE";
    return "Entry " + AmountFormatter::Format(room.entryFee) + (room.currency == "GEMS" ? " Gems" : "");
}

// One short line: fee, reward, target and rating gate.
std::string Details(const RoomDto& room) {
    // A paid gem room with a rating gate of 1200 ends in " Gems", then its reward, then " · ELO
    // 1200+".
    std::string out = Fee(room);
    if (room.paid) out += " · Win " + AmountFormatter::Format(room.reward);
    if (room.gameMode == "POINTS" && room.targetScore > 0)
        out += " · First to " + std::to_string(room.targetScore);
    if (room.minElo > 0) out += " · ELO " + std::to_string(room.minElo) + "+";
    return out;
}

}  // namespace

void RoomTierPanelUI::OnEnable() {
    Fill(AuthManager::Instance && AuthManager::Instance->CachedRooms()
             ? &*AuthManager::Instance->CachedRooms()
             : nullptr);
    StartCoroutine(Refresh());
}

Task<> RoomTierPanelUI::Refresh() {
    if (!AuthManager::Instance) co_return;
    auto fetch = AuthManager::Instance->FetchRooms();
    std::optional<RoomCatalogue> catalogue = co_await fetch;
    // A fetch without a result leaves the rows already shown in place.
    if (catalogue) Fill(&*catalogue);
}

void RoomTierPanelUI::Fill(const RoomCatalogue* catalogue) {
    UIKit::ListView* view = list.get();
    if (!view) return;
    // Clearing first lets a second fill replace the rows instead of duplicating them.
    view->Clear();
    if (catalogue) {
        for (const RoomDto& room : catalogue->rooms) {
            if ((room.gameMode == "POINTS") != pointsMode || room.code.empty()) continue;
            std::string name = room.code;  // the row's automation name; a path never holds "/"
            std::replace(name.begin(), name.end(), '/', '_');
            UIKit::Row(view->content.get(), name, room.name, Details(room), {960, 160});
        }
    }
    // A null catalogue means nothing has loaded yet, unlike a catalogue without matching rooms.
    view->SetEmptyMessage(catalogue ? "No rooms of this kind right now." : "Loading rooms…");
    view->Refresh();
}

}  // namespace carrom
