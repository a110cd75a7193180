// Every screen view and screen component under the name its template uses. Call once at
// start-up, before any template loads (loader threads read the registry).
#pragma once

#include <string>

#include "engine/ui/ComponentRegistry.h"

class UiGame;
class UiGameRun;
class AimHint;
class UiGameStart;
class HammerUpgradeItem;
class UiResultSucc;
class UiResultDiamond;
class UiResultFail;
class UiResultKey;
class RandomSlotCell;
class UiSkin;
class UiResultSkin;
class UiOffline;
class UiLackGold;
class UiLackDiamond;

void registerScreenTypes(engine::ComponentRegistry& registry = engine::ComponentRegistry::global());

// The registration of each of these classes (its describe function, the readers of its
// properties' JSON values) is compiled once, in ScreenTypes.cpp. A file that registers one of
// them itself (a test, with only the screens it needs) includes this header beside
// engine/ui/TypeBuilder.h and compiles none of it.
extern template engine::TypeBuilder<UiGame> engine::ComponentRegistry::add<UiGame>(std::string);
extern template engine::TypeBuilder<UiGameRun> engine::ComponentRegistry::add<UiGameRun>(std::string);
extern template engine::TypeBuilder<AimHint> engine::ComponentRegistry::add<AimHint>(std::string);
extern template engine::TypeBuilder<UiGameStart> engine::ComponentRegistry::add<UiGameStart>(std::string);
extern template engine::TypeBuilder<HammerUpgradeItem> engine::ComponentRegistry::add<HammerUpgradeItem>(std::string);
extern template engine::TypeBuilder<UiResultSucc> engine::ComponentRegistry::add<UiResultSucc>(std::string);
extern template engine::TypeBuilder<UiResultDiamond> engine::ComponentRegistry::add<UiResultDiamond>(std::string);
extern template engine::TypeBuilder<UiResultFail> engine::ComponentRegistry::add<UiResultFail>(std::string);
extern template engine::TypeBuilder<UiResultKey> engine::ComponentRegistry::add<UiResultKey>(std::string);
extern template engine::TypeBuilder<RandomSlotCell> engine::ComponentRegistry::add<RandomSlotCell>(std::string);
extern template engine::TypeBuilder<UiSkin> engine::ComponentRegistry::add<UiSkin>(std::string);
extern template engine::TypeBuilder<UiResultSkin> engine::ComponentRegistry::add<UiResultSkin>(std::string);
extern template engine::TypeBuilder<UiOffline> engine::ComponentRegistry::add<UiOffline>(std::string);
extern template engine::TypeBuilder<UiLackGold> engine::ComponentRegistry::add<UiLackGold>(std::string);
extern template engine::TypeBuilder<UiLackDiamond> engine::ComponentRegistry::add<UiLackDiamond>(std::string);
