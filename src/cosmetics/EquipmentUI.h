#pragma once
// EquipmentUI: the striker shop on the home screen's equipment panel — three tabs (only the
// strikers tab has content so far), a grid of StrikerCells in catalogue order and a detail
// area for the selected skin. Buying asks first in the shared confirm dialog; a refusal by
// the server rolls the cell back and is said on the status line.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/PanelDialogs.h"
#include "cosmetics/StrikerDto.h"
#include "cosmetics/StrikerSkinCatalog.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class GameObject;
class Image;
class StrikerCell;
class Text;
namespace UIKit {
class TabBar;
}

class EquipmentUI : public Component {
public:
    enum class Tab { Discs = 0, Strikers = 1, Powers = 2 };

    Ref<UIKit::TabBar> tabs;
    Ref<GameObject> gridRoot;     // the grid's scroll view, shown on the strikers tab
    Ref<GameObject> gridContent;  // cells go here
    Ref<GameObject> placeholderPanel;
    Ref<Text> placeholderText;
    Ref<GameObject> detailRoot;
    Ref<Image> detailIcon;
    Ref<Text> detailName, detailDescription;
    Ref<Text> statusText;  // a refused purchase or equip, said to the player
    std::optional<StrikerSkinCatalog> skinCatalog;
    PanelDialogs dialogs;  // the purchase is confirmed in `confirm`; without one it runs at once

    std::vector<Ref<StrikerCell>> cells;  // made on demand, never destroyed; surplus ones hidden

    // Which shown cell to select after a render: the remembered code, else the equipped
    // entry, else the first; -1 for none.
    static int ChooseSelection(const std::vector<StrikerDto>& shown, const std::string& rememberedCode);

    void ShowTab(Tab tab);
    void Render();
    void Select(StrikerCell* cell);
    StrikerCell* selected() const { return _selected.get(); }

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    std::shared_ptr<Sprite> ImageFor(const std::string& code) const;
    void OnActionClicked(StrikerCell* cell);
    void Buy(const std::string& code);
    Task<> Fetch(bool sayFailure);

    Ref<StrikerCell> _selected;
    Subscription _changed, _failed, _wallet, _tab;
};

// Builds the shop under `panel` (the home screen's equipment panel area).
EquipmentUI* BuildEquipmentPanel(GameObject* panel, PanelDialogs dialogs);

}  // namespace carrom
