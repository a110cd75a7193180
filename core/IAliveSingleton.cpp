/*
 * Keeps a component's node across scene loads; requires an attached component.
 */
#include "core/IAliveSingleton.h"

#include "engine/scene/Node.h"

void keepAcrossSceneLoads(engine::Component& component) { component.node()->dontDestroyOnLoad(); }
