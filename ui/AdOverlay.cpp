#include "ui/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

void AdOverlay::setSource(Source source) {
    _source = std::move(source);
    refresh();
}

std::string AdOverlay::caption(const Ad& ad) {
    const int seconds = static_cast<int>(std::ceil(std::max(ad.secondsLeft, 0.0f)));
    // The placement is the game's internal name for the button or moment that asked; a player
    // only needs to know whether a reward waits at the end.
    const bool rewarded = ad.placement.find("Reward") != std::string::npos ||
                          ad.placement.find("Reviev") != std::string::npos;
    return std::string("Advertisement\n") + (rewarded ? REWARD_NOTE : PLAIN_NOTE) + "\n" + std::to_string(seconds);
}

void AdOverlay::update() { refresh(); }

void AdOverlay::refresh() {
    const Ad ad = _source ? _source() : Ad{};
    _showing = ad.showing;
    if (engine::Node* panel = objPanel.get(); panel && panel->activeSelf() != ad.showing) panel->setActive(ad.showing);
    if (!ad.showing) return;
    if (engine::Text* text = txtAd.get()) {
        std::string wanted = caption(ad);
        // Set only on change: a new text renders a new bitmap.
        if (text->text() != wanted) text->setText(std::move(wanted));
    }
}
