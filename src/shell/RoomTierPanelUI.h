#pragma once
// RoomTierPanelUI: one room-tier panel of the home screen — the catalogue's rooms of one game
// mode, listed by name with their entry fee and reward, refreshed each time it is shown.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

struct RoomCatalogue;
namespace UIKit {
class ListView;
}

class RoomTierPanelUI : public Component {
public:
    Ref<UIKit::ListView> list;
    bool pointsMode = false;  // "POINTS" rooms, else the standard game's

    // Rows for the catalogue's rooms of this panel's mode; none shows the empty state.
    void Fill(const RoomCatalogue* catalogue);

    void OnEnable() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> Refresh();
};

}  // namespace carrom
