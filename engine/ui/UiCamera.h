// UiCamera: the camera that draws the UI, as game code sees it: the conversions between UI world
// positions and screen points. The UI is drawn straight on, in a world space that is the screen
// in pixels (origin bottom-left, see Canvas), so a UI node's world x and y are its screen point;
// z is kept as the depth. The aiming display turns its crosshair's world position into the
// screen point the level's ray starts from through here.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class UiCamera : public Component {
public:
    // Screen point (pixels, bottom-left origin) of a UI world position; z is the world z.
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const { return world; }
    // The UI world position at a screen point; z becomes the world z.
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const { return screen; }
};

} // namespace engine
