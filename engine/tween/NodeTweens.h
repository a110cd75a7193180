// Tweens of node transforms, the common case of the tween manager: moves in world or local
// space, bound to the node so that they die quietly with it.
#pragma once

#include <glm/vec3.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class Node;

// Moves the node's world position to target in duration seconds (default ease, out-quad).
Tween moveTo(Node* node, const glm::vec3& target, float duration);
// Moves the node's local position.
Tween moveLocalTo(Node* node, const glm::vec3& target, float duration);
// Moves only the world y of the node.
Tween moveYTo(Node* node, float y, float duration);
// Scales the node's local scale.
Tween scaleTo(Node* node, const glm::vec3& target, float duration);
// A float from 0 to 1 handed to onStep, bound to owner: for progress-driven animation.
Tween progress(Object* owner, float duration, std::function<void(float)> onStep);

} // namespace engine
