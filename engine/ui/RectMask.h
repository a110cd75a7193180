// RectMask: clips the drawing and the taps of everything below the node to its rectangle (the
// viewport of a scroll view). Nested masks clip to their intersection. The mask's own graphic,
// if any, is drawn unclipped by it. Clipping is axis-aligned in screen space: a rotated mask
// clips to its bounding box.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class RectMask : public Component {};

} // namespace engine
