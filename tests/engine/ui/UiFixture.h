// UiFixture: a headless engine with input and the UI system on a 1080 × 1920 virtual screen, a
// canvas, and helpers to make rectangles and to tap and drag through the real input path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/Input.h"
#include "engine/app/Screen.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace testing_support {

class UiFixture : public TestEngine {
protected:
    // resources: a ResourceSystem loading from there too (templates, sprite sheets, clips).
    explicit UiFixture(std::optional<std::filesystem::path> resources = std::nullopt) {
        engine::Screen::setVirtualSize(1080, 1920);
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = std::move(resources);
        setup.ui = engine::UiOptions{};
        const engine::StandardSystems added = addSystems(setup);
        input = added.input;
        ui = added.ui;
        canvasNode = world().createNode("Canvas");
        canvas = canvasNode->addComponent<engine::Canvas>();
    }
    ~UiFixture() override { engine::Screen::setVirtualSize(1080, 1920); }

    // A rectangle under parent (the canvas when null).
    engine::RectTransform* rect(const std::string& name, engine::Node* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                                glm::vec2 pivot, glm::vec2 position, glm::vec2 sizeDelta) {
        engine::Node* n = (parent ? parent : canvasNode)->createChild(name);
        auto* rt = n->addComponent<engine::RectTransform>();
        rt->setAnchors(anchorMin, anchorMax);
        rt->setPivot(pivot);
        rt->setSizeDelta(sizeDelta);
        rt->setAnchoredPosition(position);
        return rt;
    }
    // A centred rectangle of a size at a position of the canvas (canvas units from its centre).
    engine::RectTransform* box(const std::string& name, engine::Node* parent, glm::vec2 position, glm::vec2 size) {
        return rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }

    // Screen pixels of a point given in canvas units from the screen's centre.
    glm::vec2 screenAt(glm::vec2 canvasOffset) const {
        return glm::vec2(engine::Screen::size()) * 0.5f + canvasOffset * canvas->scaleFactor();
    }
    // Down at from, moves in steps frames to to, up there.
    void drag(glm::vec2 from, glm::vec2 to, int steps = 6) {
        input->injectPointer(engine::PointerPhase::Down, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            input->injectPointer(engine::PointerPhase::Move, from + (to - from) * (static_cast<float>(i) / steps));
            frames(1);
        }
        input->injectPointer(engine::PointerPhase::Up, to);
        frames(1);
    }

    engine::Input* input = nullptr;
    engine::UiSystem* ui = nullptr;
    engine::Node* canvasNode = nullptr;
    engine::Canvas* canvas = nullptr;
};

} // namespace testing_support
