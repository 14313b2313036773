#pragma once
// EquipmentManager: the client of the game server's striker catalogue, one per process. It
// keeps a copy of the catalogue, applies a purchase or an equip to that copy at once, sends
// it in the background, rolls the copy back when the server refuses and re-reads the
// catalogue when it accepts. It also tells the board which skin the player has equipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cosmetics/StrikerDto.h"
#include "platform/core/Event.h"
#include "platform/core/OpResult.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Task.h"

namespace carrom {

template <typename T>
struct ServiceResult;

class EquipmentManager : public SingleInstance<EquipmentManager> {
public:
    using CoroutinesEndWithObject = void;

    struct CatalogResult {
        bool ok = false;
        std::string error;
        std::vector<StrikerDto> strikers;
    };

    std::vector<StrikerDto> CachedStrikers;
    Event<> OnStrikersChanged;
    Event<std::string, std::string> OnActionFailed;  // code, error text

    // The instance, made on a persistent object when there is none.
    static EquipmentManager* Ensure();

    Task<CatalogResult> FetchCatalog();
    // Starts FetchCatalog without waiting (the board needs the equipped skin before the shop opens).
    void Prefetch() { Spawn(RefreshInBackground()); }
    // Local checks only; the server call runs in the background and rolls back on refusal.
    OpResult Purchase(const std::string& code);
    OpResult Equip(const std::string& code);

    // The player-facing text of a failed strikers call.
    static std::string ErrorText(const ServiceResult<std::string>& r);
    static std::string ErrorText(std::string_view body);
    // The equipped entry's code, or empty.
    std::string EquippedCode() const;

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    StrikerDto* Find(const std::string& code);
    Task<> SendPurchase(std::string code);
    Task<> SendEquip(std::string code, std::string previous, bool hadPrevious);
    Task<> RefreshInBackground();
    void Changed();
    // A purchase, an equip or a rollback applied to the copy: catalogue answers asked for
    // before it are stale.
    void ChangedLocally();

    std::uint64_t _localChanges = 0;
};

}  // namespace carrom
