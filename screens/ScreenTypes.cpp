/*
 * Adds the screen components to a registry and holds the single compiled copy of each large
 * screen's registration code. The header's extern template lines stop other files from
 * instantiating those add functions, the explicit instantiations here supply them, and
 * registerScreenTypes calls them. A new screen of this group therefore needs three matching
 * entries: the extern line, the instantiation and the add call.
 */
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

// Each line here answers an extern template line of the header; a class listed there but not here
// leaves its add call unresolved at link time. Instantiating add needs the complete class, since
// describe takes the addresses of its members, hence the include of every screen above.
template engine::TypeBuilder<UiGame> engine::ComponentRegistry::add<UiGame>(std::string);
template engine::TypeBuilder<UiGameRun> engine::ComponentRegistry::add<UiGameRun>(std::string);
template engine::TypeBuilder<AimHint> engine::ComponentRegistry::add<AimHint>(std::string);
template engine::TypeBuilder<UiGameStart> engine::ComponentRegistry::add<UiGameStart>(std::string);
template engine::TypeBuilder<HammerUpgradeItem> engine::ComponentRegistry::add<HammerUpgradeItem>(std::string);
template engine::TypeBuilder<UiResultSucc> engine::ComponentRegistry::add<UiResultSucc>(std::string);
template engine::TypeBuilder<UiResultDiamond> engine::ComponentRegistry::add<UiResultDiamond>(std::string);
template engine::TypeBuilder<UiResultFail> engine::ComponentRegistry::add<UiResultFail>(std::string);
template engine::TypeBuilder<UiResultKey> engine::ComponentRegistry::add<UiResultKey>(std::string);
template engine::TypeBuilder<RandomSlotCell> engine::ComponentRegistry::add<RandomSlotCell>(std::string);
template engine::TypeBuilder<UiSkin> engine::ComponentRegistry::add<UiSkin>(std::string);
template engine::TypeBuilder<UiResultSkin> engine::ComponentRegistry::add<UiResultSkin>(std::string);
template engine::TypeBuilder<UiOffline> engine::ComponentRegistry::add<UiOffline>(std::string);
template engine::TypeBuilder<UiLackGold> engine::ComponentRegistry::add<UiLackGold>(std::string);
template engine::TypeBuilder<UiLackDiamond> engine::ComponentRegistry::add<UiLackDiamond>(std::string);

// The types go into the registry passed in, but cbSetSkin is a static of UiResultKey and so is
// shared by the whole program, whichever registry is filled.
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
