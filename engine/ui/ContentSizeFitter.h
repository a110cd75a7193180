// ContentSizeFitter: sizes the node's rectangle to what its content would like: the preferred
// size of its layout group, else of its graphic (a text's extent, an image's native size), per
// axis. ImageText uses it with a layout group so that a number's glyphs set its width.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

} // namespace engine
