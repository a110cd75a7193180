/*
 * Shows losses on a small ring of labels, cloned on the first call that has a container and taken
 * in turn by a running index. Each showing restarts its label's rise, which hides the label when
 * it completes.
 */
#include "gameplay/HpChangeLabelPool.h"

#include "core/CommonExtension.h"
#include "core/GameExtension.h"
#include "engine/app/Engine.h"
#include "engine/scene/Node.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/TweenManager.h"

void HpChangeLabelPool::show(engine::Node* container, double loss, const glm::vec3& start) {
    if (cachedHpChangeList.empty() && container) {
        for (engine::TextLabel3D* label : CommonExtension::CloneInner<engine::TextLabel3D>(container, POOL_SIZE)) {
            cachedHpChangeList.emplace_back(label);
            label->node()->setActive(false);
        }
    }
    if (cachedHpChangeList.empty()) return;
    engine::TextLabel3D* label = cachedHpChangeList[static_cast<size_t>(cachedHpChangeIndex) % cachedHpChangeList.size()]
                                     .get();
    ++cachedHpChangeIndex;
    if (!label) return;
    GameExtension::setUnitText(label, loss, "-{0:N3}");
    engine::Node* node = label->node();
    // Without this a reused label would still be driven by its earlier rise, which could also hide
    // it too soon.
    engine::Engine::current()->tweens().killTweensOf(node);
    node->setPosition(start);
    node->setActive(true);
    // The callback holds a handle because the node may be destroyed before the rise ends.
    engine::Handle<engine::Node> h(node);
    engine::moveYTo(node, start.y + RISE, RISE_SECONDS).onComplete([h] {
        if (h) h->setActive(false);
    });
}

void HpChangeLabelPool::hideAll(engine::Node* container) {
    if (container) CommonExtension::CloneInner<engine::TextLabel3D>(container, 0);
}
