#pragma once
// BoardScript: the pocket detector, one on each pocket trigger (its position is the pocket's
// centre). It keeps the shot's pocket order and raises the pocket events for everyone.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class Text;

class BoardScript : public Component {
public:
    static constexpr float MessageSeconds = 2;

    // Process-wide state of the current shot.
    static inline std::vector<std::string> pocketOrder;  // piece identifiers, each once
    static inline bool strikerPocketedThisTurn = false;

    static Event<const std::string&>& OnColorPocketedLocal();  // the coin's tag
    static Event<>& OnQueenPocketedLocal();
    static Event<>& OnStrikerPocketedLocal();

    static void ClearPocketOrder() { pocketOrder.clear(); }
    static bool InPocketOrder(const std::string& id);

    void Awake() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    bool WantsUpdate() const override { return false; }

private:
    void FindUpdatesText();
    void ShowMessage(const std::string& message);
    Task<> HideLater();

    Ref<Text> _updatesText;
};

}  // namespace carrom
