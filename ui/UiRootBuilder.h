// UiRootBuilder: builds MrUi's part of the first scene: a top-level canvas node "MrUi" carrying
// MrUi, with the UI camera and, in drawing order, the four layer roots (Normal, NormalAlert,
// System, SystemAlert, each covering the screen), the input mask above them (transparent, takes
// every tap, hidden until a transition runs) and the advertisement overlay on top of everything.
// It also registers the UI layer's component types. Call it once, from the first scene's builder;
// the node survives scene loads.
#pragma once

class AdOverlay;
class MrUi;

struct UiRoot {
    MrUi* ui = nullptr;
    AdOverlay* adOverlay = nullptr;
};

class UiRootBuilder {
public:
    static UiRoot build();
};
