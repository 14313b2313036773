#pragma once
// The skin the local player's striker wears where no match state names one (practice). The
// striker shop, above the board, installs the source; without one (or with nothing equipped)
// it is none and the screen keeps its own art.
#include <functional>
#include <memory>
#include <utility>

#include "platform/render/Sprite.h"

namespace carrom {

using EquippedStrikerSkinSource = std::function<std::shared_ptr<Sprite>()>;

inline EquippedStrikerSkinSource& EquippedStrikerSkinSlot() {
    static EquippedStrikerSkinSource source;
    return source;
}
inline void SetEquippedStrikerSkinSource(EquippedStrikerSkinSource source) {
    EquippedStrikerSkinSlot() = std::move(source);
}
inline std::shared_ptr<Sprite> EquippedStrikerSkin() {
    auto& source = EquippedStrikerSkinSlot();
    return source ? source() : nullptr;
}

}  // namespace carrom
