// HpChangeLabelPool: the floating labels of the level scene that show the hit points a burst of
// breaks cost. The pool is made on first use from the children of the labels' container (a
// scene node holding at least one 3D text label to copy) and then reused in turn: a shown label
// rises and hides itself, and the pool wrapping round takes the oldest again. The level
// controller keeps the books of what a label shows and where; this only shows it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/TextLabel3D.h"
#include "engine/scene/Handle.h"

class HpChangeLabelPool {
public:
    // Labels in the pool; the container's other label children are hidden at first use.
    static constexpr int POOL_SIZE = 10;
    // How far (world units) and how long (seconds) a label rises before it hides.
    static constexpr float RISE = 10.0f;
    static constexpr float RISE_SECONDS = 1.5f;

    // Shows the loss ("-{0:N3}" with unit suffixes) on the next label of the pool at start,
    // rising RISE in RISE_SECONDS (out-quadratic), then hidden. A label taken again drops the
    // rise it was still in. Without labels in container (or without container) nothing shows.
    void show(engine::Node* container, double loss, const glm::vec3& start);
    // Hides every label child of container, pooled or not.
    static void hideAll(engine::Node* container);

    // The pool, in the container's child order, and the running index of the next label.
    std::vector<engine::Handle<engine::TextLabel3D>> cachedHpChangeList;
    int32_t cachedHpChangeIndex = 0;
};
