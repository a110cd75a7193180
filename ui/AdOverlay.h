// AdOverlay: the desktop stand-in for an advertisement on screen. The phone's host application
// covers the game with its advertisement; on the desktop the host only keeps the state (which
// placement shows, for how many more seconds), and this view draws it on the UI's topmost layer,
// above the screens and the input mask, and takes every tap while it shows. It asks its source
// once a frame; without a source it never shows. The program sets the source (the UI cannot know
// the host):
//   root.adOverlay->setSource([host] { return AdOverlay::Ad{host->isShowingAd(), host->secondsLeft(),
//                                                           host->showingPlacement()}; });
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Text.h"

class AdOverlay : public engine::Component {
public:
    struct Ad {
        bool showing = false;
        float secondsLeft = 0; // game seconds
        std::string placement;
    };
    using Source = std::function<Ad()>;

    // Shown while an advertisement shows: the full-screen panel that hides the game and takes taps.
    engine::Handle<engine::Node> objPanel;
    // The panel's caption.
    engine::Handle<engine::Text> txtAd;

    AdOverlay() = default;
    AdOverlay(const AdOverlay&) = delete;

    void setSource(Source source);
    bool showing() const { return _showing; }
    // The catalogue key of the caption for an advertisement: whether a reward follows
    // (placements that reward the player, a revive included) or only the game
    // (GameTexts::AD_REWARD, AD_PLAIN). The placement's own name is never shown.
    static const char* captionKey(const Ad& ad);
    // The caption: "Advertisement", what follows it and the whole seconds left.
    static std::string caption(const Ad& ad);

    void update() override;

private:
    void refresh();

    Source _source;
    bool _showing = false;
};
