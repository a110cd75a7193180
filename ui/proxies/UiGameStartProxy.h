// UiGameStartProxy: the proxy of the start screen with the hammer upgrades; its view UiGameStart
// comes with the template "ui/UiGameStart".
//
// The proxy exists at once when the screen is opened, its view only frames later, once the
// template has loaded. A reward paid in between (the first win or give-up after a launch pays
// right after the set-up that opens this screen) would reach no one and the counter would just
// show the new balance. So the proxy remembers the balances as they stood when it was created and
// which currencies were paid before its view arrived; the view starts its counters from there and
// lets those payments fly in.
#pragma once

#include <cstdint>
#include <string>

#include "ui/BaseUiProxy.h"

class UiGameStartProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiGameStart"; }

    // The balances at the proxy's creation: what the counters show before any flight lands.
    int64_t shownGold = 0;
    int64_t shownDiamond = 0;
    // Paid before the view arrived; the view takes (and clears) them when it opens.
    bool pendingGold = false;
    bool pendingDiamond = false;

    // Takes the balances and listens to the reward events until the proxy goes.
    void awake() override;
    void onDestroy() override;

private:
    void onGoldPaid();
    void onDiamondPaid();
};
