/*
 * Clones the holder's images, scatters the clones around the start node and gives each one tween
 * to the end node. The work is set up in a single pass and no state is kept here: once launch
 * returns, the tweens and their callbacks carry the flight to its end.
 */
#include "ui/UiRewardFlight.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "core/CommonExtension.h"
#include "engine/app/Engine.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"

float UiRewardFlight::launch() const {
    if (!screen || !holder || !from || !to) return 0.0f;
    const glm::vec3 start = from->position();
    const glm::vec3 end = to->position();
    // The scatter is in the screen's own units; the move runs in world space.
    const glm::vec3 origin = screen->transformPoint(glm::vec3(0.0f));
    float longest = 0.0f;
    for (engine::Image* image : CommonExtension::CloneInner<engine::Image>(holder, count)) {
        engine::Node* flyer = image->node();
        // With longestTime 1 a flight lasts between 0.5 and 1, so the result is the longest time
        // drawn, which can be less than longestTime.
        const float time = engine::Random::range(longestTime * 0.5f, longestTime);
        longest = std::max(longest, time);
        // Subtracting origin below removes the screen's position and keeps its scale and rotation:
        // at a scale of 0.01, an offset of 50 becomes 0.5 in world space.
        glm::vec3 offset;
        offset.x = engine::Random::range(-spread, spread);
        offset.y = engine::Random::range(-spread, spread);
        offset.z = engine::Random::range(-spread, spread);
        const float scale = engine::Random::range(minScale, 1.0f);
        // Must come before the new placement, or an earlier tween would go on pulling the node and
        // could hide it in mid-flight.
        engine::Engine::current()->tweens().killTweensOf(flyer);
        flyer->setLocalScale(glm::vec3(scale));
        // At the start already in this frame: the move writes first in the next update.
        flyer->setPosition(start + (screen->transformPoint(offset) - origin));
        // The node may be gone when the tween completes; the handle then gives null and the
        // callback does nothing.
        engine::Handle<engine::Node> flying(flyer);
        engine::moveTo(flyer, end, time).setEase(engine::Ease::InFlash).onComplete([flying] {
            if (engine::Node* n = flying.get()) n->setActive(false);
        });
    }
    return longest;
}
