#pragma once
// RoomMenuController: the room menu — the wallet display and the room cards, bound to the
// catalogue each time the menu is shown. With a card maker it adds a card for every catalogue
// room its filter takes that has none yet, so the menu holds one card per room.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

struct RoomCatalogue;
struct RoomDto;
class GameObject;
class RoomCard;
class Text;

class RoomMenuController : public Component {
public:
    Ref<Text> coinsText, gemsText;
    Ref<GameObject> cardsRoot;  // none: every card on the screen
    bool includeInactiveCards = true;
    bool refreshOnEnable = true;
    // Optional: which rooms get a card here, and how one is made under `cardsRoot`.
    std::function<bool(const RoomDto&)> roomFilter;
    std::function<RoomCard*(const RoomDto&)> makeCard;
    Event<> cardsChanged;  // raised after a card was added

    void Refresh();
    // Binds every card to the room of its code in `catalogue` for this wallet and rating.
    void BindCards(const RoomCatalogue& catalogue, std::int32_t coins, std::int32_t gems, std::int32_t elo);
    const std::vector<Ref<RoomCard>>& cards() const { return _cards; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    void FindCards();
    void ShowWallet(std::int32_t coins, std::int32_t gems);
    void ShowAccountWallet();
    void BindFromAccount(const RoomCatalogue& catalogue);
    Task<> FetchAndBind();

    std::vector<Ref<RoomCard>> _cards;
    Subscription _wallet;
};

}  // namespace carrom
