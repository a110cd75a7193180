// LayoutElement: overrides what a layout group or a content size fitter reads for a node. A
// negative preferred size leaves that axis to the node's content (its graphic, its own layout
// group, or its rectangle); ignoreLayout takes the node out of its parent's layout group.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class LayoutElement : public Component {
public:
    float preferredWidth = -1.0f;  // canvas units
    float preferredHeight = -1.0f; // canvas units
    bool ignoreLayout = false;
};

} // namespace engine
