// The UI layer's component types as templates name them: "BaseUi" (a view without behaviour of its
// own, with the clips' end calls), "ImageText" and "SpriteText". UiRootBuilder::build registers them;
// concrete views register themselves the same way (ComponentRegistry::add<UiSkin>("UiSkin")).
#pragma once

#include "engine/ui/ComponentRegistry.h"

void registerUiLayerTypes(engine::ComponentRegistry& registry = engine::ComponentRegistry::global());
