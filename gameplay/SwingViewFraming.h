// SwingViewFraming: how wide the level camera's field of view is for a building. The side view of
// a swing stands at a fixed distance from every building, so one field of view would show the
// first hut as a speck and a fortress overflowing the screen. Each level build therefore narrows
// the scene's field of view until the building, seen from the swing view, spans a set share of
// the screen's width, a larger share for a larger building, while its height leaves room above it
// for the hammer coming down. The overview's fitted distance is computed from the same field of
// view, so the overview still frames the whole building; the aiming ray goes through the same
// camera. SceneLevel holds one (a scene setting) and asks it at every build.
#pragma once

#include <vector>

#include <glm/glm.hpp>

struct SwingViewFraming {
    // Vertical fields of view in degrees: the scene camera's own (never widened past it) and the
    // narrowest a tiny building may bring the camera to.
    float widestFieldOfView = 60.0f;
    float narrowestFieldOfView = 20.0f;
    // Share of the screen's width the building spans in the swing view: baseShare plus
    // shareGrowth times the share it spans at the widest field of view, at most widestShare.
    float baseShare = 0.42f;
    float shareGrowth = 0.5f;
    float widestShare = 0.8f;
    // Largest share of the screen's height the building may take, so that the head is in the
    // picture for a good part of its arc before it reaches the building.
    float heightShare = 0.7f;

    // The vertical field of view (degrees) for unit boxes centred on boxes[i] + offset in the
    // body's space, seen through bodyToView (the swing view's view matrix times the body's world
    // matrix, looking along -z) on a screen of width / height aspect. The widest field of view
    // when there is nothing to frame or the camera stands among the boxes.
    float fieldOfView(const std::vector<glm::vec3>& boxes, const glm::vec3& offset, const glm::mat4& bodyToView,
                      float aspect) const;

    // The share of the screen's width and height (x, y) the boxes span at a vertical field of
    // view of fovDegrees; zero when the camera stands among them.
    static glm::vec2 screenShare(const std::vector<glm::vec3>& boxes, const glm::vec3& offset, const glm::mat4& bodyToView,
                                 float aspect, float fovDegrees);
};
