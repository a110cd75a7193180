#include "gameplay/HammerChain.h"

#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/CommonExtension.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "gameplay/BuildingBox.h"

namespace {

float inverseOrZero(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }

} // namespace

void HammerChain::updateShell() {
    engine::Node* shell = tranShell.get();
    if (!shell) return;
    const glm::vec3 s = node()->localScale();
    // The shell undoes the chain's stretch, so links keep their shape and spacing in world units.
    shell->setLocalScale(glm::vec3(inverseOrZero(s.x), inverseOrZero(s.y), inverseOrZero(s.z)));

    const float length = std::abs(s.z);
    const int n = static_cast<int>(std::ceil(length * 0.5f));
    auto* shellRenderer = shell->getComponent<engine::MeshRenderer>();
    std::vector<engine::MeshRenderer*> links = shellRenderer
                                                   ? CommonExtension::CloneInner<engine::MeshRenderer>(shellRenderer, n)
                                                   : std::vector<engine::MeshRenderer*>{};
    _linkCount = static_cast<int>(links.size());

    // The shell's space has the chain's axis as z (towards the hanging node) and world units. The
    // links run from the hanging end towards the head, every other one turned a quarter about the
    // axis so that neighbours interlock.
    std::vector<engine::Mesh::Part> parts;
    parts.reserve(links.size());
    const float half = length * 0.5f;
    for (int i = 0; i < static_cast<int>(links.size()); ++i) {
        engine::Node* link = links[static_cast<size_t>(i)]->node();
        link->setLocalPosition(glm::vec3(0.0f, 0.0f, half - linkSpacing * 0.5f - linkSpacing * static_cast<float>(i)));
        link->setLocalRotation(glm::angleAxis(i % 2 ? glm::half_pi<float>() : 0.0f, glm::vec3(0, 0, 1)));
        link->setLocalScale(glm::vec3(1.0f));
        parts.push_back({links[static_cast<size_t>(i)]->mesh().get(), link->localMatrix()});
        link->setActive(false);
    }
    if (shellRenderer) shellRenderer->setMesh(std::make_shared<engine::Mesh>(engine::Mesh::merge(parts)));
}

void HammerChain::onTriggerEnter(engine::Collider& other) {
    if (BuildingBox* box = other.node()->getComponent<BuildingBox>()) box->breakBox();
}
