/*
 * Binds three component classes to the names templates use, in whichever registry the caller
 * passes.
 */
#include "ui/UiLayerTypes.h"

#include "engine/ui/TypeBuilder.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"
#include "ui/SpriteText.h"

void registerUiLayerTypes(engine::ComponentRegistry& registry) {
    registry.add<BaseUi>("BaseUi");
    registry.add<ImageText>("ImageText");
    registry.add<SpriteText>("SpriteText");
}
