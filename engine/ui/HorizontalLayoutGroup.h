// HorizontalLayoutGroup: lines up the node's active children from left to right inside its
// rectangle (less the padding), spacing apart, placed by childAlignment. With childControlWidth
// (Height) it sizes the children to their preferred width (height); with childForceExpandWidth
// the spare width is shared out between the children's slots (and their sizes, when controlled);
// with childForceExpandHeight controlled children take the full height. Children with a
// LayoutElement that ignores layout are left alone. The UI layout pass arranges it every frame;
// UiLayout::rebuild does it at once.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/Alignment.h"

namespace engine {

class HorizontalLayoutGroup : public Component {
public:
    // left, right, top, bottom; canvas units
    glm::vec4 padding{0.0f};
    float spacing = 0.0f;
    Alignment childAlignment = Alignment::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    // The size the children need: their widths, the spacing and the padding across; the tallest
    // child and the padding down.
    glm::vec2 preferredSize() const;
    // Places (and sizes, when controlling) the children in the node's current rectangle.
    void arrange();
};

} // namespace engine
