// HammerChain: the chain between the hammer's hanging node and its head. The head places it every
// physics step (midway, pointing at the hanging node) and sets its length as the node's local
// z scale; updateShell then lays out links along that length and merges them into the one mesh of
// tranShell, so the whole chain is one draw. Its trigger collider breaks every standing box it
// touches with the box's own strength: the chain cuts a thin slice through whatever the head
// swings under, at no cost to the head's power.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class HammerChain : public engine::Component {
public:
    // Shows the links: has a MeshRenderer of its own; its children are the link templates, each
    // with a MeshRenderer, hidden once merged.
    engine::Handle<engine::Node> tranShell;
    // Distance between two links along the chain, in world units.
    float linkSpacing = 2.0f;

    // Rebuilds the merged link mesh for the chain's current length (its node's local scale z).
    void updateShell();

    void onTriggerEnter(engine::Collider& other) override;

    // Links in the last shell built.
    int linkCount() const { return _linkCount; }

private:
    int _linkCount = 0;
};
