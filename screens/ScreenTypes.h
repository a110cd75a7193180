// Every screen view and screen component under the name its template uses. Call once at
// start-up, before any template loads (loader threads read the registry).
#pragma once

#include "engine/ui/ComponentRegistry.h"

void registerScreenTypes(engine::ComponentRegistry& registry = engine::ComponentRegistry::global());
