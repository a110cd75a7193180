#include "screens/ScreenTypes.h"

#include "engine/ui/TypeBuilder.h"
#include "screens/AimHint.h"
#include "screens/HammerUpgradeItem.h"
#include "screens/RandomSlotCell.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiGame.h"
#include "screens/UiGameRun.h"
#include "screens/UiGameStart.h"
#include "screens/UiLackDiamond.h"
#include "screens/UiLackGold.h"
#include "screens/UiOffline.h"
#include "screens/UiResultDiamond.h"
#include "screens/UiResultFail.h"
#include "screens/UiResultKey.h"
#include "screens/UiResultSkin.h"
#include "screens/UiResultSucc.h"
#include "screens/UiSkin.h"

void registerScreenTypes(engine::ComponentRegistry& registry) {
    registerSmallScreenTypes(registry);
    registry.add<UiGame>("UiGame");
    registry.add<UiGameRun>("UiGameRun");
    registry.add<AimHint>("AimHint");
    registry.add<UiGameStart>("UiGameStart");
    registry.add<HammerUpgradeItem>("HammerUpgradeItem");
    registry.add<UiResultSucc>("UiResultSucc");
    registry.add<UiResultDiamond>("UiResultDiamond");
    registry.add<UiResultFail>("UiResultFail");
    registry.add<UiResultKey>("UiResultKey");
    registry.add<RandomSlotCell>("RandomSlotCell");
    registry.add<UiSkin>("UiSkin");
    registry.add<UiResultSkin>("UiResultSkin");
    // The key reward screen shows its won skins on the skin result screen.
    UiResultKey::cbSetSkin = &UiResultSkin::showOn;
    registry.add<UiOffline>("UiOffline");
    registry.add<UiLackGold>("UiLackGold");
    registry.add<UiLackDiamond>("UiLackDiamond");
}
