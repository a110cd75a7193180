#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

std::vector<MeshRenderer*>& activeList() {
    static std::vector<MeshRenderer*> list;
    return list;
}

} // namespace

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), _mesh(other._mesh), _material(other._material), _tint(other._tint),
      _castShadows(other._castShadows) {}

MeshRenderer::~MeshRenderer() { MeshRenderer::onDisable(); }

const std::vector<MeshRenderer*>& MeshRenderer::active() { return activeList(); }

void MeshRenderer::onEnable() {
    if (_slot >= 0) return;
    auto& list = activeList();
    _slot = static_cast<int>(list.size());
    list.push_back(this);
}

void MeshRenderer::onDisable() {
    if (_slot < 0) return;
    // Swap with the last: boxes are shown and hidden by the thousand, order does not matter.
    auto& list = activeList();
    MeshRenderer* last = list.back();
    list[static_cast<size_t>(_slot)] = last;
    last->_slot = _slot;
    list.pop_back();
    _slot = -1;
}

} // namespace engine
