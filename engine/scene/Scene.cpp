#include "engine/scene/Scene.h"

#include "engine/scene/Node.h"

namespace engine {

// Out of line, as the destructor: either one destroys the roots, which needs Node.
Scene::Scene(std::string name) : _name(std::move(name)) {}

// Defined here, where Node is complete, because unique_ptr deletes the roots.
Scene::~Scene() = default;

std::vector<Node*> Scene::roots() const {
    std::vector<Node*> result;
    result.reserve(_roots.size());
    for (auto& r : _roots) result.push_back(r.get());
    return result;
}

Node* Scene::findRoot(const std::string& name) const {
    for (auto& r : _roots)
        if (r->name() == name && !r->isDestroying()) return r.get();
    return nullptr;
}

} // namespace engine
