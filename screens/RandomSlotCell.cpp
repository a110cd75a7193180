/*
 * Exposes a cell's frame picture and highlight as plain values without storing either: the getters
 * read the nodes back, so they also see changes made directly on a node.
 */
#include "screens/RandomSlotCell.h"

#include "engine/scene/Node.h"
#include "engine/ui/SpriteSheet.h"

int RandomSlotCell::currFrame() const {
    const engine::Image* frame = imgFrame.get();
    if (!frame || !frame->sprite()) return -1;
    // Sprites are compared by identity; if two statuses share one picture, the lower index is
    // returned.
    for (size_t i = 0; i < frameSprites.size(); ++i)
        if (frameSprites[i] == frame->sprite()) return static_cast<int>(i);
    return -1;
}

void RandomSlotCell::setCurrFrame(int value) {
    engine::Image* frame = imgFrame.get();
    if (!frame || value < 0 || static_cast<size_t>(value) >= frameSprites.size()) return;
    frame->setSprite(frameSprites[static_cast<size_t>(value)]);
}

bool RandomSlotCell::isRandomActive() const {
    const engine::Node* active = objActive.get();
    return active && active->activeSelf();
}

void RandomSlotCell::setIsRandomActive(bool value) {
    if (engine::Node* active = objActive.get()) active->setActive(value);
}

// frameSprites needs no remapping, since its pictures are shared assets, not nodes.
void RandomSlotCell::onCloned(const engine::CloneMap& map) {
    imgFrame = map.remap(imgFrame.get());
    imgGood = map.remap(imgGood.get());
    conGood = map.remap(conGood.get());
    objActive = map.remap(objActive.get());
    txtCount = map.remap(txtCount.get());
}
