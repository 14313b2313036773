/*
 * Lists the room types as stakes and reports the chosen code once. Open stores the callback and
 * starts Fill, which takes the cached catalogue if it has rooms and otherwise fetches one; AddRows
 * then makes the rows. Open and Close both raise _opening, so a fetch that ends late can tell that
 * its opening is over.
 */
#include "social/ChallengeStakePicker.h"

#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

// ---- Rows ----

std::string ChallengeStakeOptionRow::FeeText(const RoomDto& room) {
    // The paid flag decides, not the amount: an unpaid room reads "Free" even if it carries a fee.
    if (!room.paid) return "Free";
    return AmountFormatter::Format(room.entryFee) + (room.currency == "GEMS" ? " gems" : " coins");
}

void ChallengeStakeOptionRow::Bind(const RoomDto& room) {
    _roomCode = room.code;
    if (nameText) nameText->text = room.name;
    if (feeText) feeText->text = FeeText(room);
}

void ChallengeStakeOptionRow::Wire() {
    UIKit::OnClick(button, this, [](ChallengeStakeOptionRow& r) { r.OnChosen.Raise(&r); });
}

// ---- Picker ----

void ChallengeStakePicker::Wire() {
    UIKit::OnClick(closeButton, this, &ChallengeStakePicker::Close);
}

bool ChallengeStakePicker::IsOpen() const {
    return root && root->activeSelf();
}

void ChallengeStakePicker::Open(const std::string& friendUsername,
                                std::function<void(const std::string& roomCode)> onChosen) {
    _onChosen = std::move(onChosen);
    const int opening = ++_opening;
    if (titleText) titleText->text = "Challenge " + friendUsername;
    if (root) root->SetActive(true);
    ClearRows();
    StartCoroutine(Fill(opening));
}

Task<> ChallengeStakePicker::Fill(int opening) {
    AuthManager* auth = AuthManager::Instance;
    // A cached catalogue without rooms counts as none and leads to a fetch.
    if (auth && auth->CachedRooms() && !auth->CachedRooms()->rooms.empty()) {
        AddRows(&*auth->CachedRooms());
        co_return;
    }
    if (loadingIndicator) loadingIndicator->SetActive(true);
    std::optional<RoomCatalogue> catalogue;
    if (auth) {
        auto fetch = auth->FetchRooms();
        catalogue = co_await fetch;
    }
    if (loadingIndicator) loadingIndicator->SetActive(false);
    // Opening 1 starts a fetch and Close raises the number to 2: the result still carries 1 and is
    // dropped, so no rows appear in a closed or reopened picker.
    if (opening != _opening || !IsOpen()) co_return;
    // A failed fetch or a missing account manager gives a null catalogue, and the picker stays
    // open without rows.
    AddRows(catalogue ? &*catalogue : nullptr);
}

void ChallengeStakePicker::AddRows(const RoomCatalogue* catalogue) {
    if (!catalogue || !makeRow || !rowsContainer) return;
    Ref<ChallengeStakePicker> self = this;
    for (const RoomDto& room : catalogue->rooms) {
        ChallengeStakeOptionRow* row = makeRow(rowsContainer.get());
        if (!row) continue;
        row->Bind(room);
        // Gives each row object a name that is neither empty nor contains a slash: "a/b" becomes
        // "a_b".
        std::string name = room.code.empty() ? "_" : room.code;
        std::replace(name.begin(), name.end(), '/', '_');
        row->gameObject()->SetName(name);
        row->OnChosen.Listen([self](ChallengeStakeOptionRow* chosen) {
            if (!self) return;
            // Code and callback are taken out first, because Close destroys the rows, this one
            // included, and clears _onChosen. The callback runs last, when the picker is already
            // closed and may be opened again.
            std::string code = chosen->RoomCode();
            auto done = std::move(self->_onChosen);
            self->Close();
            if (done) done(code);
        });
        _rows.emplace_back(row->gameObject());
    }
}

void ChallengeStakePicker::ClearRows() {
    for (Ref<GameObject>& row : _rows)
        if (row) {
            // Hidden first, so the row leaves the screen whenever Destroy takes effect.
            row->SetActive(false);
            GameObject::Destroy(row.get());
        }
    _rows.clear();
}

void ChallengeStakePicker::Close() {
    _onChosen = nullptr;
    ++_opening;
    ClearRows();
    if (loadingIndicator) loadingIndicator->SetActive(false);
    if (root) root->SetActive(false);
}

}  // namespace carrom
