// RandomSlotCell: one reward or skin cell of the key reward screen and of the skin screens. It shows
// a frame picture chosen by a status number (face down or opened on the key screen; locked,
// unlocked or selected on the skin screen), the reward's icon inside a holder that the screen shows
// once the reward is revealed, the amount, and a highlight that the skin screen's random run moves
// from cell to cell. The screens clone cells with CommonExtension::CloneInner and drive them; the
// cell only maps its two properties onto its nodes.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "ui/ImageText.h"

namespace engine {
class Node;
struct Sprite;
} // namespace engine

// The status numbers the key reward screen writes into currFrame.
enum class ResultKeyCellStatus : int {
    Lock = 0,   // face down
    UnLock = 1, // opened, the reward shown
};

class RandomSlotCell : public engine::Component {
public:
    // The cell's frame picture.
    engine::Handle<engine::Image> imgFrame;
    // One frame picture per status, indexed by the status number.
    std::vector<std::shared_ptr<const engine::Sprite>> frameSprites;
    // The reward's icon.
    engine::Handle<engine::Image> imgGood;
    // The holder of the icon (and of the amount); shown when the reward is revealed.
    engine::Handle<engine::Image> conGood;
    // The highlight of the skin screen's random run.
    engine::Handle<engine::Node> objActive;
    // The reward amount.
    engine::Handle<ImageText> txtCount;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("imgFrame", &RandomSlotCell::imgFrame)
            .prop("frameSprites", &RandomSlotCell::frameSprites)
            .prop("imgGood", &RandomSlotCell::imgGood)
            .prop("conGood", &RandomSlotCell::conGood)
            .prop("objActive", &RandomSlotCell::objActive)
            .prop("txtCount", &RandomSlotCell::txtCount)
            // After frameSprites in a template: it picks one of them.
            .prop("currFrame", static_cast<void (RandomSlotCell::*)(int)>(&RandomSlotCell::setCurrFrame))
            .prop("isRandomActive", &RandomSlotCell::setIsRandomActive);
    }

    // The index in frameSprites of the sprite imgFrame shows now; -1 when it shows none of them
    // (or there is no frame image).
    int currFrame() const;
    // Shows frameSprites[value]. A value outside the list changes nothing: a status without a
    // picture must not blank the cell.
    void setCurrFrame(int value);
    void setCurrFrame(ResultKeyCellStatus value) { setCurrFrame(static_cast<int>(value)); }

    // Whether objActive itself is active (false without one).
    bool isRandomActive() const;
    void setIsRandomActive(bool value);

    // A cloned cell drives the copies of its nodes, not the original's.
    void onCloned(const engine::CloneMap& map) override;
};
