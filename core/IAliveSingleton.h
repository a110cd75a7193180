// IAliveSingleton<T>: a singleton whose node survives every scene load (the event bus, the
// native services, the UI manager, the audio manager, the game data). It lives until the
// program ends unless destroyed explicitly; the next GetInstance() then makes a fresh one.
#pragma once

#include "core/ISingleton.h"

// Moves the top-level tree of the component's node into the scene that survives scene loads
// (Node::dontDestroyOnLoad); out of line, so that the singletons' header needs no Node.h.
void keepAcrossSceneLoads(engine::Component& component);

template <class T>
class IAliveSingleton : public ISingleton<T> {
public:
    // Registers, then moves the node to the persistent scene. A T placed on a child node takes
    // that node out of its parent to the top level: only whole top-level trees can persist.
    void awake() override {
        ISingleton<T>::awake();
        keepAcrossSceneLoads(*this);
    }
};
