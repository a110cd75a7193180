// MenuFocus: the menus from the keyboard (and a gamepad, whose d-pad and A button arrive as the
// arrow keys and Space, see engine::Input). The arrow keys move a focus among the controls a tap
// would reach now, to the nearest one in that direction; Enter or Space activates the focused
// control with a tap at its centre, so that its own handler runs as for a finger. With nothing
// focused, Enter or Space activates the only control there is (the title's tap area), or else
// focuses the top one. A frame drawn round the focused control marks it; the mark goes away when
// the pointer is used, when the control can no longer be reached, and while the aiming display
// takes Space as its tap (Space is the aiming tap there, Enter still activates).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Node;
}

class MenuFocus : public engine::Component {
public:
    static constexpr glm::vec4 MARK_COLOR{1.0f, 0.84f, 0.2f, 1.0f};
    // Width of the mark's frame, in pixels at the 1080-wide layout.
    static constexpr float MARK_WIDTH = 8.0f;

    // Creates the component and its mark on the UI manager's root, drawn above every layer.
    static MenuFocus* install();

    void update() override;
    // Follows the focused control (screens move in and out with their clips).
    void lateUpdate() override;

    engine::Node* focused() const;

    // The controls a tap would reach now, on the shown screens.
    static std::vector<engine::Node*> reachableControls();
    // The index of the point nearest to from in direction (a unit vector along an axis): among
    // the points ahead of it (no more than twice as far across the direction as along it), the
    // one with the least distance along the direction plus twice the distance across it. -1 when
    // none is ahead.
    static int nearestInDirection(const std::vector<glm::vec2>& points, glm::vec2 from, glm::vec2 direction);

private:
    void move(glm::vec2 direction);
    void activate();

    engine::Handle<engine::Node> _focused;
    engine::Handle<engine::Node> _mark;
};
