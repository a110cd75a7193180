#include "core/GameExtension.h"

#include <cassert>

#include "core/VaskSdkUtil.h"

// --- placements ----------------------------------------------------------------------------

void GameExtension::CreateAd(VaskSdkUtil* self, GameAd value, std::function<void(bool)> callback) {
    assert(self && "CreateAd needs the bridge (VaskSdkUtil::GetInstance())");
    self->CreateAd(gameAdName(value), std::move(callback));
}
