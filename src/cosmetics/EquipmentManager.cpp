/*
 * Purchase and Equip check and edit the cached strikers at once, then spawn a coroutine that posts
 * the action to the game server. SendPurchase and SendEquip wait for the answer: on success they
 * re-read the catalogue through RefreshInBackground, on refusal they undo the edit and raise
 * OnActionFailed. Edits and rollbacks pass through ChangedLocally, whose counter lets FetchCatalog
 * recognise an answer that was asked for before them.
 */
#include "cosmetics/EquipmentManager.h"

#include "account/AccountText.h"
#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "account/GameServerCall.h"
#include "board/EquippedStrikerSkin.h"
#include "cosmetics/StrikerSkinCatalog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"

namespace carrom {

namespace {

constexpr std::string_view SomethingWrong = "Something went wrong";

// The code is encoded as one path segment, so a slash inside it cannot add a level to the path.
// Code "gold" with verb "equip" posts to /strikers/gold/equip with an empty JSON object as body.
GameServerRequest Action(const std::string& code, std::string_view verb) {
    return GameServerRequest::Post("/strikers/" + Url::EncodePathSegment(code) + "/" + std::string(verb),
                                   "{}");
}

// A strikers call as the signed-in player; without the account client it fails as with no session.
Task<ServiceResult<std::string>> Call(GameServerRequest request) {
    if (!AuthManager::Instance)
        co_return ServiceResult<std::string>::Fail(std::string(AuthManager::NotAuthenticatedMessage));
    auto call = AuthManager::Instance->CallGameServerAsPlayer(std::move(request));
    co_return co_await call;
}

Task<> ReadWallet() {
    if (!AuthManager::Instance) co_return;
    auto load = AuthManager::Instance->LoadPlayerData();
    co_await load;
}

}  // namespace

EquipmentManager* EquipmentManager::Ensure() {
    if (!Instance) GameObject::Create("EquipmentManager")->AddComponent<EquipmentManager>();
    return Instance;
}

void EquipmentManager::Awake() {
    // When the claim fails nothing below runs, so the skin source stays with the instance that
    // already holds the place.
    if (!ClaimInstance()) return;
    // The board dresses the local striker in the equipped skin where no match state names one.
    SetEquippedStrikerSkinSource([] {
        // Instance is looked up at each call instead of capturing this. The board gets a null
        // sprite while there is no manager or nothing is equipped.
        if (!Instance) return std::shared_ptr<Sprite>();
        const std::string code = Instance->EquippedCode();
        return code.empty() ? std::shared_ptr<Sprite>() : StrikerSkinCatalog::FromArt().SpriteFor(code);
    });
}

void EquipmentManager::OnDestroy() {
    // A duplicate being destroyed must not clear the source that the live instance installed,
    // hence the comparison before the place is released.
    if (Instance == this) SetEquippedStrikerSkinSource({});
    ReleaseInstance();
}

// A body that doesn't parse, or has an empty error, gives the general message. Only
// insufficient_funds is turned into a sentence, built from the needed and have amounts; other
// error texts reach the player as they came.
std::string EquipmentManager::ErrorText(std::string_view body) {
    auto e = FromJson<StrikerErrorResponse>(body);
    if (!e || e->error.empty()) return std::string(SomethingWrong);
    if (e->error == "insufficient_funds")
        return "You need " + AmountFormatter::Format(e->needed) + " coins but have " +
               AmountFormatter::Format(e->have) + ".";
    return e->error;
}

std::string EquipmentManager::ErrorText(const ServiceResult<std::string>& r) {
    // A call never sent (no session) carries our own text and no body.
    if (!r.answered() && r.body.empty() && !r.error.empty()) return r.error;
    return ErrorText(r.body);
}

std::string EquipmentManager::EquippedCode() const {
    for (const StrikerDto& s : CachedStrikers)
        if (s.equipped) return s.code;
    return {};
}

// The pointer goes into CachedStrikers and dies when FetchCatalog replaces the vector, so look the
// entry up again after a co_await instead of keeping it.
StrikerDto* EquipmentManager::Find(const std::string& code) {
    for (StrikerDto& s : CachedStrikers)
        if (s.code == code) return &s;
    return nullptr;
}

void EquipmentManager::Changed() {
    OnStrikersChanged.Raise();
}

void EquipmentManager::ChangedLocally() {
    ++_localChanges;
    Changed();
}

Task<EquipmentManager::CatalogResult> EquipmentManager::FetchCatalog() {
    // If the count is 4 here and a purchase raises it to 5 during the wait, the answer is dropped
    // and the caller gets the current copy with ok set.
    const std::uint64_t askedAt = _localChanges;
    auto call = Call(GameServerRequest::Get("/strikers"));
    ServiceResult<std::string> r = co_await call;
    if (!r) co_return CatalogResult{false, ErrorText(r), {}};
    auto parsed = ParseJson(*r);
    std::optional<StrikersResponse> catalog;
    // This text stays when the body isn't JSON at all; JSON of the wrong shape replaces it with
    // the exception's message.
    std::string why = "not JSON";
    try {
        if (parsed) catalog = parsed->get<StrikersResponse>();
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!catalog) {
        Log::Error("[Equipment] Failed to parse /strikers response: {}", why);
        co_return CatalogResult{false, "Couldn't read the striker catalog", {}};
    }
    // Asked before a purchase or equip of ours: it would undo that on screen until the re-read
    // that follows the server's answer; the copy stays as it is.
    if (askedAt != _localChanges) co_return CatalogResult{true, {}, CachedStrikers};
    CachedStrikers = std::move(catalog->strikers);
    Changed();
    co_return CatalogResult{true, {}, CachedStrikers};
}

Task<> EquipmentManager::RefreshInBackground() {
    auto fetch = FetchCatalog();
    CatalogResult r = co_await fetch;
    if (!r.ok) Log::Warning("[Equipment] Background catalog refresh failed: {}", r.error);
}

OpResult EquipmentManager::Purchase(const std::string& code) {
    StrikerDto* entry = Find(code);
    if (!entry) return OpResult::Fail("Unknown striker");
    if (entry->owned) return OpResult::Fail("Already owned");
    // Marked before the request is sent, so a second tap during the wait is turned away as already
    // owned.
    entry->owned = true;
    ChangedLocally();
    Spawn(SendPurchase(code));
    return OpResult::Ok();
}

// The code is taken by value because the coroutine goes on after Purchase has returned, when the
// caller's string may be gone.
Task<> EquipmentManager::SendPurchase(std::string code) {
    auto call = Call(Action(code, "purchase"));
    ServiceResult<std::string> r = co_await call;
    if (r) {
        // The coins changed on the server: read the wallet as well as the catalogue.
        Spawn(ReadWallet());
        co_await RefreshInBackground();
        co_return;
    }
    const std::string error = ErrorText(r);
    // Looked up afresh, as a catalogue read may have replaced the list during the wait; an entry
    // no longer there is skipped.
    if (StrikerDto* entry = Find(code)) entry->owned = false;
    ChangedLocally();
    OnActionFailed.Raise(code, error);
    Log::Warning("[Equipment] Purchase of {} rejected by server, rolled back: {}", code, error);
}

OpResult EquipmentManager::Equip(const std::string& code) {
    StrikerDto* entry = Find(code);
    if (!entry) return OpResult::Fail("Unknown striker");
    if (!entry->owned) return OpResult::Fail("You don't own this striker");
    // Equipping what is already equipped succeeds without a server call or an event.
    if (entry->equipped) return OpResult::Ok();
    std::string previous;
    bool hadPrevious = false;
    // One pass notes the old entry and moves the flag: with A equipped and B asked for, previous
    // becomes A, A is cleared and B is set. EquippedCode returns the first flagged entry, so the
    // others have to be cleared.
    for (StrikerDto& s : CachedStrikers) {
        if (s.equipped) {
            previous = s.code;
            hadPrevious = true;
        }
        s.equipped = s.code == code;
    }
    ChangedLocally();
    Spawn(SendEquip(code, std::move(previous), hadPrevious));
    return OpResult::Ok();
}

Task<> EquipmentManager::SendEquip(std::string code, std::string previous, bool hadPrevious) {
    auto call = Call(Action(code, "equip"));
    ServiceResult<std::string> r = co_await call;
    if (r) {
        co_await RefreshInBackground();
        co_return;
    }
    const std::string error = ErrorText(r);
    // The flag goes back to the previous striker, or to none if there was none. Testing
    // hadPrevious keeps an empty previous from being compared with the codes.
    for (StrikerDto& s : CachedStrikers) s.equipped = hadPrevious && s.code == previous;
    ChangedLocally();
    OnActionFailed.Raise(code, error);
    Log::Warning("[Equipment] Equip of {} rejected by server, rolled back: {}", code, error);
}

}  // namespace carrom
