#include "engine/render/VoxelGridRenderer.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int N = VoxelGridRenderer::CHUNK_SIZE;
// The chunk plus a border of one cell on every side, so faces and occlusion at the chunk's edge
// can look at the neighbours without a lookup per cell.
constexpr int P = N + 2;

std::vector<VoxelGridRenderer*>& activeList() {
    static std::vector<VoxelGridRenderer*> list;
    return list;
}

// A face direction: its normal and two tangents with cross(u, v) == normal, so the corners
// (-u,-v), (+u,-v), (+u,+v), (-u,+v) run counter-clockwise seen from outside. On the side faces
// v points up, so a texture stands upright.
struct FaceDir {
    glm::ivec3 n, u, v;
};
constexpr FaceDir FACES[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// Same edge band as Mesh::box, so standing and loose boxes look alike.
constexpr float FACE_EDGES = 0.06f;

// Ambient occlusion by the number of solid cells at a corner (0: none, 3: both sides).
constexpr uint8_t OCCLUSION[4] = {255, 214, 176, 140};

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

VoxelGridRenderer::VoxelGridRenderer(const VoxelGridRenderer& other)
    : Component(other), _chunks(other._chunks), _palette(other._palette), _cellCount(other._cellCount),
      _castShadows(other._castShadows) {
    // The copy must not share the meshes it is going to rebuild in place.
    for (auto& [key, chunk] : _chunks) {
        chunk.meshes.clear();
        chunk.shadow.reset();
        chunk.faces = 0;
        chunk.dirty = true;
    }
    _anyDirty = true;
}

VoxelGridRenderer::~VoxelGridRenderer() { VoxelGridRenderer::onDisable(); }

const std::vector<VoxelGridRenderer*>& VoxelGridRenderer::active() { return activeList(); }

void VoxelGridRenderer::onEnable() {
    if (_slot >= 0) return;
    auto& list = activeList();
    _slot = static_cast<int>(list.size());
    list.push_back(this);
}

void VoxelGridRenderer::onDisable() {
    if (_slot < 0) return;
    auto& list = activeList();
    VoxelGridRenderer* last = list.back();
    list[static_cast<size_t>(_slot)] = last;
    last->_slot = _slot;
    list.pop_back();
    _slot = -1;
}

void VoxelGridRenderer::setMaterial(uint8_t index, std::shared_ptr<const Material> material) {
    if (_palette.size() <= index) _palette.resize(static_cast<size_t>(index) + 1);
    _palette[index] = std::move(material);
}

std::shared_ptr<const Material> VoxelGridRenderer::material(uint8_t index) const {
    return index < _palette.size() ? _palette[index] : nullptr;
}

glm::ivec3 VoxelGridRenderer::chunkOf(const glm::ivec3& cell) {
    return {floorDiv(cell.x, N), floorDiv(cell.y, N), floorDiv(cell.z, N)};
}

int VoxelGridRenderer::indexInChunk(const glm::ivec3& cell) {
    const glm::ivec3 local = cell - chunkOf(cell) * N;
    return (local.y * N + local.z) * N + local.x;
}

const VoxelGridRenderer::Cell* VoxelGridRenderer::findCell(const glm::ivec3& cell) const {
    auto it = _chunks.find(chunkOf(cell));
    if (it == _chunks.end()) return nullptr;
    const Cell& c = it->second.cells[static_cast<size_t>(indexInChunk(cell))];
    return c.present ? &c : nullptr;
}

void VoxelGridRenderer::markAround(const glm::ivec3& cell) {
    const glm::ivec3 lo = chunkOf(cell - glm::ivec3(1)), hi = chunkOf(cell + glm::ivec3(1));
    for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z)
            for (int x = lo.x; x <= hi.x; ++x)
                if (auto it = _chunks.find({x, y, z}); it != _chunks.end()) it->second.dirty = true;
    _anyDirty = true;
}

void VoxelGridRenderer::setCell(const glm::ivec3& cell, uint8_t material, const glm::u8vec4& color) {
    Chunk& chunk = _chunks[chunkOf(cell)];
    Cell& c = chunk.cells[static_cast<size_t>(indexInChunk(cell))];
    if (c.present && c.visible && c.material == material && c.color == color) return;
    if (!c.present) {
        ++chunk.count;
        ++_cellCount;
    }
    c = {true, true, material, color};
    markAround(cell);
}

bool VoxelGridRenderer::removeCell(const glm::ivec3& cell) {
    auto it = _chunks.find(chunkOf(cell));
    if (it == _chunks.end()) return false;
    Cell& c = it->second.cells[static_cast<size_t>(indexInChunk(cell))];
    if (!c.present) return false;
    c = {};
    --it->second.count;
    --_cellCount;
    markAround(cell);
    return true;
}

void VoxelGridRenderer::setCellVisible(const glm::ivec3& cell, bool visible) {
    auto it = _chunks.find(chunkOf(cell));
    if (it == _chunks.end()) return;
    Cell& c = it->second.cells[static_cast<size_t>(indexInChunk(cell))];
    if (!c.present || c.visible == visible) return;
    c.visible = visible;
    markAround(cell);
}

bool VoxelGridRenderer::hasCell(const glm::ivec3& cell) const { return findCell(cell) != nullptr; }

bool VoxelGridRenderer::isCellVisible(const glm::ivec3& cell) const {
    const Cell* c = findCell(cell);
    return c && c->visible;
}

void VoxelGridRenderer::clear() {
    for (auto& [key, chunk] : _chunks) {
        chunk.cells = {};
        chunk.count = 0;
        chunk.dirty = true;
    }
    _cellCount = 0;
    _anyDirty = true;
}

void VoxelGridRenderer::updateMeshes() {
    if (!_anyDirty) return;
    _anyDirty = false;
    for (auto it = _chunks.begin(); it != _chunks.end();) {
        if (it->second.dirty) rebuildChunk(it->first, it->second);
        // Empty chunks go once their (now empty) meshes are gone; neighbours were rebuilt
        // above or will be in this same pass, since erasing does not disturb the others.
        if (it->second.count == 0)
            it = _chunks.erase(it);
        else
            ++it;
    }
    _drawList.clear();
    _shadowList.clear();
    _faceCount = 0;
    for (const auto& [key, chunk] : _chunks) {
        for (const auto& [material, mesh] : chunk.meshes) _drawList.push_back({mesh, material});
        if (chunk.shadow && !chunk.shadow->empty()) _shadowList.push_back(chunk.shadow);
        _faceCount += chunk.faces;
    }
}

void VoxelGridRenderer::rebuildChunk(const glm::ivec3& key, Chunk& chunk) {
    chunk.dirty = false;
    ++_chunkRebuilds;
    const glm::ivec3 origin = key * N;

    // Solid (present and shown) cells of the chunk and its one-cell border.
    std::array<uint8_t, P * P * P> solid{};
    auto padIndex = [](int x, int y, int z) { return ((y + 1) * P + (z + 1)) * P + (x + 1); };
    const Chunk* around[3][3][3] = {};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0 && dz == 0) {
                    around[1][1][1] = &chunk;
                    continue;
                }
                auto it = _chunks.find(key + glm::ivec3(dx, dy, dz));
                around[dy + 1][dz + 1][dx + 1] = it == _chunks.end() ? nullptr : &it->second;
            }
    for (int y = -1; y <= N; ++y)
        for (int z = -1; z <= N; ++z)
            for (int x = -1; x <= N; ++x) {
                const int cx = x < 0 ? 0 : (x >= N ? 2 : 1), cy = y < 0 ? 0 : (y >= N ? 2 : 1),
                          cz = z < 0 ? 0 : (z >= N ? 2 : 1);
                const Chunk* source = around[cy][cz][cx];
                if (!source) continue;
                const int lx = x - (cx - 1) * N, ly = y - (cy - 1) * N, lz = z - (cz - 1) * N;
                const Cell& c = source->cells[static_cast<size_t>((ly * N + lz) * N + lx)];
                solid[static_cast<size_t>(padIndex(x, y, z))] = c.present && c.visible;
            }
    auto isSolid = [&](const glm::ivec3& l) { return solid[static_cast<size_t>(padIndex(l.x, l.y, l.z))] != 0; };

    // Geometry per material used in this chunk, in scratch buffers that keep their capacity
    // from one rebuild to the next.
    std::vector<Build>& builds = _scratch.builds;
    for (Build& build : builds) {
        build.vertices.clear();
        build.indices.clear();
    }
    size_t buildCount = 0;
    std::array<int, 256> buildOfMaterial;
    buildOfMaterial.fill(-1);
    std::array<uint8_t, 256> materialOfBuild{};
    // Shadow mesh: corner lattice of the chunk, shared between faces.
    std::vector<Vertex>& shadowVertices = _scratch.shadowVertices;
    std::vector<uint32_t>& shadowIndices = _scratch.shadowIndices;
    shadowVertices.clear();
    shadowIndices.clear();
    std::array<uint32_t, (N + 1) * (N + 1) * (N + 1)> cornerIndex;
    cornerIndex.fill(UINT32_MAX);
    size_t faces = 0;

    for (int y = 0; y < N; ++y)
        for (int z = 0; z < N; ++z)
            for (int x = 0; x < N; ++x) {
                const Cell& cell = chunk.cells[static_cast<size_t>((y * N + z) * N + x)];
                if (!cell.present || !cell.visible) continue;
                const glm::ivec3 l(x, y, z);
                for (const FaceDir& f : FACES) {
                    if (isSolid(l + f.n)) continue;
                    ++faces;
                    int& b = buildOfMaterial[cell.material];
                    if (b < 0) {
                        b = static_cast<int>(buildCount++);
                        if (builds.size() < buildCount) builds.emplace_back();
                        materialOfBuild[static_cast<size_t>(b)] = cell.material;
                    }
                    Build& build = builds[static_cast<size_t>(b)];
                    const auto base = static_cast<uint32_t>(build.vertices.size());
                    const glm::ivec3 front = l + f.n;
                    const glm::vec3 centre = glm::vec3(origin + l);
                    const glm::vec3 normal(f.n);
                    uint8_t ao[4];
                    uint32_t corners[4];
                    static constexpr int SU[4] = {-1, 1, 1, -1}, SV[4] = {-1, -1, 1, 1};
                    for (int k = 0; k < 4; ++k) {
                        const glm::ivec3 du = f.u * SU[k], dv = f.v * SV[k];
                        const bool s1 = isSolid(front + du), s2 = isSolid(front + dv), c = isSolid(front + du + dv);
                        const int level = (s1 && s2) ? 3 : int(s1) + int(s2) + int(c);
                        ao[k] = OCCLUSION[level];
                        // Corner in doubled local units is 2l + 1 + n + du + dv; halve for the lattice.
                        const glm::ivec3 twice = 2 * l + glm::ivec3(1) + f.n + du + dv;
                        const glm::ivec3 lattice = twice / 2;
                        const glm::vec3 position = centre + 0.5f * glm::vec3(f.n + du + dv);
                        build.vertices.push_back({position, normal,
                                                  glm::vec2(SU[k] > 0 ? 1.0f : 0.0f, SV[k] > 0 ? 1.0f : 0.0f),
                                                  glm::u8vec4(cell.color.r, cell.color.g, cell.color.b, ao[k])});
                        uint32_t& shared =
                            cornerIndex[static_cast<size_t>((lattice.y * (N + 1) + lattice.z) * (N + 1) + lattice.x)];
                        if (shared == UINT32_MAX) {
                            shared = static_cast<uint32_t>(shadowVertices.size());
                            shadowVertices.push_back({position});
                        }
                        corners[k] = shared;
                    }
                    // Split the quad along the diagonal whose ends are less occluded, so the
                    // shading stays symmetric instead of showing the triangles.
                    if (int(ao[0]) + int(ao[2]) >= int(ao[1]) + int(ao[3])) {
                        build.indices.insert(build.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                        shadowIndices.insert(shadowIndices.end(),
                                             {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
                    } else {
                        build.indices.insert(build.indices.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
                        shadowIndices.insert(shadowIndices.end(),
                                             {corners[0], corners[1], corners[3], corners[1], corners[2], corners[3]});
                    }
                }
            }

    // Reuse the chunk's mesh objects where the material is the same, so the renderer updates
    // its buffers in place instead of allocating new ones.
    std::vector<std::pair<uint8_t, std::shared_ptr<Mesh>>> meshes;
    for (size_t i = 0; i < buildCount; ++i) {
        std::shared_ptr<Mesh> mesh;
        for (auto& [material, old] : chunk.meshes)
            if (old && material == materialOfBuild[i]) {
                mesh = std::move(old);
                break;
            }
        if (!mesh) mesh = std::make_shared<Mesh>();
        mesh->setData(builds[i].vertices, builds[i].indices);
        mesh->setFaceEdges(FACE_EDGES);
        meshes.emplace_back(materialOfBuild[i], std::move(mesh));
    }
    chunk.meshes = std::move(meshes);
    if (!chunk.shadow) chunk.shadow = std::make_shared<Mesh>();
    chunk.shadow->setData(shadowVertices, shadowIndices);
    chunk.faces = faces;
}

} // namespace engine
