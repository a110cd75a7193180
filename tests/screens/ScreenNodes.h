// ScreenNodes: the screen fixtures' node look-ups under their older names; they live in
// support/ScreenHarness.h.
#pragma once

#include "support/ScreenHarness.h"

namespace screen_nodes {

using testing_support::centreOf;
using testing_support::viewOf;

} // namespace screen_nodes
