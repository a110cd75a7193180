/*
 * Adds the small screens and the popup-hiding label part to a registry; their registration code is
 * instantiated by the add calls right here, with no extern template lines.
 */
#include "screens/SmallScreenTypes.h"

#include "engine/ui/TypeBuilder.h"
#include "screens/HiddenUnderPopups.h"
#include "screens/UiEndgame.h"
#include "screens/UiFortune.h"
#include "screens/UiIndex.h"
#include "screens/UiSetting.h"
#include "screens/UiToast.h"

void registerSmallScreenTypes(engine::ComponentRegistry& registry) {
    registry.add<UiIndex>("UiIndex");
    registry.add<UiToast>("UiToast");
    registry.add<UiSetting>("UiSetting");
    registry.add<UiEndgame>("UiEndgame");
    registry.add<UiFortune>("UiFortune");
    registry.add<HiddenUnderPopups>("HiddenUnderPopups");
}
