// UiLayout: the layout pass of the UI. Per canvas, every frame (before taps are hit-tested, after
// the updates and before drawing): the canvas follows the screen; content size fitters size
// their nodes bottom-up (children first, so a fitted child is measured by its fitted parent);
// then, top-down, every rectangle is recomputed from its parent and layout groups place their
// children. Between passes, changes made through RectTransform apply at once; rebuild() runs the
// pass for one subtree when code needs the arranged result in the same frame.
#pragma once

#include <glm/glm.hpp>

namespace engine {

class Canvas;
class Node;
class RectTransform;

class UiLayout {
public:
    // The whole canvas.
    static void update(Canvas& canvas);
    // One subtree, now.
    static void rebuild(RectTransform& root);
    // What a layout reads for a node: a LayoutElement's override, else its layout group's
    // preferred size, else its graphic's, else its rectangle's size (canvas units).
    static glm::vec2 preferredSize(const RectTransform& rect);

private:
    static void fit(RectTransform& rect);
    static void arrange(RectTransform& rect);
};

} // namespace engine
