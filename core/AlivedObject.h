// AlivedObject: a marker with no behaviour of its own. Put it on a scene node to make that
// node (and its subtree) survive scene loads.
#pragma once

#include "core/IAliveSingleton.h"

class AlivedObject : public IAliveSingleton<AlivedObject> {};
