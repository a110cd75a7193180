// CanvasGroup: group opacity and input for a node and everything under it. Its alpha multiplies
// into every graphic below (nested groups multiply); interactable false turns every control below
// non-interactable; blocksRaycasts false makes the subtree invisible to taps.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f; // 0 to 1
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace engine
