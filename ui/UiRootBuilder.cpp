/*
 * Assembles a node tree under one canvas node in the current world, then hands pointers to its
 * parts to the two components it returns. The layers, the mask and the overlay are siblings under
 * that canvas, so the order of the stretched calls is their drawing order. Fields are filled only
 * after addComponent has returned.
 */
#include "engine/scene/Node.h"
#include "ui/UiRootBuilder.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCamera.h"
#include "ui/AdOverlay.h"
#include "ui/MrUi.h"
#include "ui/UiLayerTypes.h"

namespace {

// The RectTransform goes on first, so an Image or Text added by the caller lands on a node that
// already fills its parent.
engine::Node* stretched(engine::Node* parent, const char* name) {
    engine::Node* n = parent->createChild(name);
    n->addComponent<engine::RectTransform>()->stretchToParent();
    return n;
}

} // namespace

UiRoot UiRootBuilder::build() {
    registerUiLayerTypes();
    engine::Node* root = engine::World::current()->createNode("MrUi");
    root->addComponent<engine::Canvas>();

    engine::Node* camera = root->createChild("UiCamera");
    auto* uiCamera = camera->addComponent<engine::UiCamera>();

    engine::Node* normal = stretched(root, "NormalRoot");
    engine::Node* normalAlert = stretched(root, "NormalAlertRoot");
    engine::Node* system = stretched(root, "SystemRoot");
    engine::Node* systemAlert = stretched(root, "SystemAlertRoot");

    engine::Node* mask = stretched(root, "Mask");
    // Invisible, but a hit: taps during a transition go nowhere.
    mask->addComponent<engine::Image>()->setColor(glm::vec4(0.0f));
    mask->setActive(false);

    engine::Node* adLayer = stretched(root, "AdOverlay");
    engine::Node* panel = stretched(adLayer, "Panel");
    panel->addComponent<engine::Image>()->setColor(glm::vec4(0.08f, 0.08f, 0.1f, 0.94f));
    engine::Node* caption = stretched(panel, "txtAd");
    auto* text = caption->addComponent<engine::Text>();
    text->fontSize = 64.0f;
    text->setColor(glm::vec4(1.0f));
    // Only the panel goes inactive; adLayer, which carries AdOverlay, stays active.
    panel->setActive(false);
    auto* overlay = adLayer->addComponent<AdOverlay>();
    overlay->objPanel = panel;
    overlay->txtAd = text;

    // Last, so that its awake finds the tree complete; it takes the node to the persistent scene.
    MrUi* ui = root->addComponent<MrUi>();
    // These fields are still unset while addComponent runs, so code running inside that call
    // cannot rely on them.
    ui->uiCamera = uiCamera;
    ui->objNormalRoot = normal;
    ui->objNormalAlertRoot = normalAlert;
    ui->objSystemRoot = system;
    ui->objSystemAlertRoot = systemAlert;
    ui->objMask = mask;
    // Passes the current count back through its setter, which must come after objMask is assigned.
    ui->setMaskCounnter(ui->maskCounnter());
    return {ui, overlay};
}
