// Tweens of UI values, bound to their component so that they die quietly with it: anchored
// moves (the aiming lines, page changes), size changes, and fades of a graphic or of a whole
// group. Default ease out-quad, like every tween; chain settings on the returned handle.
#pragma once

#include <glm/glm.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;

// Moves the anchored position to target in duration seconds.
Tween anchoredMoveTo(RectTransform* rect, const glm::vec2& target, float duration);
// Moves only the anchored x (y) and leaves the other coordinate to whoever else moves it.
Tween anchoredXTo(RectTransform* rect, float x, float duration);
Tween anchoredYTo(RectTransform* rect, float y, float duration);
// Changes the size delta.
Tween sizeDeltaTo(RectTransform* rect, const glm::vec2& target, float duration);
// Fades a graphic's alpha, or a group's.
Tween fadeTo(Graphic* graphic, float alpha, float duration);
Tween fadeTo(CanvasGroup* group, float alpha, float duration);
// Changes a graphic's colour, alpha included.
Tween colorTo(Graphic* graphic, const glm::vec4& target, float duration);

} // namespace engine
