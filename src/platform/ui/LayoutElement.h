#pragma once
// LayoutElement: a child's wishes to the layout group over it. A negative preferred
// size means "use the child's own size".
#include "platform/core/Component.h"

namespace carrom {

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1;   // canvas units
    float preferredHeight = -1;  // canvas units
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
