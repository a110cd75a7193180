#include "ui/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "engine/text/Catalogue.h"
#include "ui/GameTexts.h"

void AdOverlay::setSource(Source source) {
    _source = std::move(source);
    refresh();
}

const char* AdOverlay::captionKey(const Ad& ad) {
    // The placement is the game's internal name for the button or moment that asked; a player
    // only needs to know whether a reward waits at the end.
    const bool rewarded = ad.placement.find("Reward") != std::string::npos ||
                          ad.placement.find("Reviev") != std::string::npos;
    return rewarded ? GameTexts::AD_REWARD : GameTexts::AD_PLAIN;
}

std::string AdOverlay::caption(const Ad& ad) {
    const int seconds = static_cast<int>(std::ceil(std::max(ad.secondsLeft, 0.0f)));
    return engine::Catalogue::tr(captionKey(ad), {{"seconds", std::to_string(seconds)}});
}

void AdOverlay::update() { refresh(); }

void AdOverlay::refresh() {
    const Ad ad = _source ? _source() : Ad{};
    _showing = ad.showing;
    // Switches the panel only when its state differs.
    if (engine::Node* panel = objPanel.get(); panel && panel->activeSelf() != ad.showing) panel->setActive(ad.showing);
    if (!ad.showing) return;
    if (engine::Text* text = txtAd.get()) {
        std::string wanted = caption(ad);
        // Set only on change: a new text renders a new bitmap.
        if (text->text() != wanted) text->setText(std::move(wanted));
    }
}
