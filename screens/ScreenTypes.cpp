#include "screens/ScreenTypes.h"

#include "engine/ui/TypeBuilder.h"
#include "screens/HammerUpgradeItem.h"
#include "screens/RandomSlotCell.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiGame.h"
#include "screens/UiGameRun.h"
#include "screens/UiGameStart.h"
#include "screens/UiResultDiamond.h"
#include "screens/UiResultFail.h"
#include "screens/UiResultKey.h"
#include "screens/UiResultSucc.h"

void registerScreenTypes(engine::ComponentRegistry& registry) {
    registerSmallScreenTypes(registry);
    registry.add<UiGame>("UiGame");
    registry.add<UiGameRun>("UiGameRun");
    registry.add<UiGameStart>("UiGameStart");
    registry.add<HammerUpgradeItem>("HammerUpgradeItem");
    registry.add<UiResultSucc>("UiResultSucc");
    registry.add<UiResultDiamond>("UiResultDiamond");
    registry.add<UiResultFail>("UiResultFail");
    registry.add<UiResultKey>("UiResultKey");
    registry.add<RandomSlotCell>("RandomSlotCell");
}
