#include "engine/render/VoxelGridRenderer.h"

#include <algorithm>
#include <cmath>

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
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// Same edge band as Mesh::box, so standing and loose boxes look alike.
constexpr float FACE_EDGES = 0.06f;

// Merged quads reach this far (in cells) past their edges in their own plane. Where the corner
// of one quad lies on the edge of another (a T-junction: quads of different sizes side by side,
// across a chunk border or around a corner) rounding can leave a crack between them that shows
// what lies behind the wall; overlapping by a little closes it. On the fortress in its window
// (about 6 pixels a cell) 1/4096 of a cell still left cracks and 1/1024 just closed them; 1/256
// keeps a margin and is still a few hundredths of a pixel. The overlap has the same look on both
// sides: the cell shades are looked up by position, and occlusion does not change across a seam.
constexpr float SEAM_OVERLAP = 1.0f / 256.0f;

// Ambient occlusion by the number of solid cells at a corner (0: none, 3: both sides).
constexpr uint8_t OCCLUSION[4] = {255, 214, 176, 140};

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

VoxelGridRenderer::VoxelGridRenderer(const VoxelGridRenderer& other)
    : Component(other), _chunks(other._chunks), _palette(other._palette), _cellCount(other._cellCount),
      _castShadows(other._castShadows), _mergeFaces(other._mergeFaces) {
    // The copy must not share the meshes it is going to rebuild in place.
    for (auto& [key, chunk] : _chunks) {
        chunk.meshes.clear();
        chunk.shadow.reset();
        chunk.faces = 0;
        chunk.quads = 0;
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
    // Whether its faces may merge depends on the material's texture.
    if (_cellCount > 0) markAll();
}

void VoxelGridRenderer::setMergeFaces(bool merge) {
    if (_mergeFaces == merge) return;
    _mergeFaces = merge;
    markAll();
}

void VoxelGridRenderer::markAll() {
    for (auto& [key, chunk] : _chunks) chunk.dirty = true;
    _anyDirty = true;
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
    _quadCount = 0;
    for (const auto& [key, chunk] : _chunks) {
        for (const auto& [material, mesh] : chunk.meshes) _drawList.push_back({mesh, material});
        if (chunk.shadow && !chunk.shadow->empty()) _shadowList.push_back(chunk.shadow);
        _faceCount += chunk.faces;
        _quadCount += chunk.quads;
    }
}

bool VoxelGridRenderer::mergeable(uint8_t index) const {
    const Material* m = index < _palette.size() ? _palette[index].get() : nullptr;
    if (!m || !m->hasTexture()) return true;
    // uv run 0..n over a merged quad: the texture repeats once per face only at a whole scale.
    return std::floor(m->textureScale.x) == m->textureScale.x && std::floor(m->textureScale.y) == m->textureScale.y;
}

// One chunk's rebuild, step by step: which materials the chunk uses (startBuilds), the solid
// cells of the chunk and its border (readNeighbourhood), then for each direction and slice the
// faces it shows (maskSlice) merged into lit quads (addLitQuads) and shadow quads
// (addShadowQuads), the cell shades of the meshes whose cells differ in colour (fillCellShades),
// and last the chunk's meshes (store). It lives on the stack of rebuildChunk, and its steps are
// inlined there: called apart, the slice loops ran out of registers and the rebuild took about a
// tenth longer.
struct VoxelGridRenderer::ChunkBuilder {
    // How a slice of faces of one direction lies in the padded solid array and the chunk's cells.
    struct SliceWalk {
        const FaceDir& f;
        // Cell (a, b) of slice s is base + a u + b v + s across: a and b count along u and v.
        glm::ivec3 base, across;
        glm::vec3 normal, faceU, faceV;
        int padU, padV, padS, padN, cellU, cellV, cellS, padBase, cellBase;
        int cornerU[4], cornerV[4];
        // A quad's corner k is the corner k of the face at that end, seen from its centre.
        glm::vec3 corner[4];
    };

    static constexpr int SU[4] = {-1, 1, 1, -1}, SV[4] = {-1, -1, 1, 1};

    VoxelGridRenderer& grid;
    const glm::ivec3 key;
    Chunk& chunk;
    const glm::ivec3 origin;
    std::vector<Build>& builds;
    size_t buildCount = 0;
    std::array<int, 256> buildOfMaterial;
    std::array<bool, 256> canMerge{};
    // Apart, every face carries its own cell's colour in its vertices; merged, a mesh whose
    // cells differ in colour takes them from cell shades.
    const bool shaded;
    bool anyMixed = false;
    const float overlap;
    // Solid (present and shown) cells of the chunk and its one-cell border, and their colours
    // when cell shades are needed.
    std::array<uint8_t, P * P * P> solid{};
    std::array<glm::u8vec4, P * P * P>& colors;
    // Shadow mesh: corner lattice of the chunk, shared between quads.
    std::array<uint32_t, (N + 1) * (N + 1) * (N + 1)> cornerIndex;
    size_t faces = 0, quads = 0;
    // One slice of faces (same direction, same plane) at a time, as N x N masks: a face's look
    // (material and the occlusion level of its four corners) for the lit meshes, whether there
    // is a face at all for the shadow mesh. 0: no face.
    std::array<uint32_t, N * N> look;
    std::array<uint8_t, N * N> shape;

    ChunkBuilder(VoxelGridRenderer& owner, const glm::ivec3& chunkKey, Chunk& built)
        : grid(owner), key(chunkKey), chunk(built), origin(chunkKey * N), builds(owner._scratch.builds),
          shaded(owner._mergeFaces), overlap(owner._mergeFaces ? SEAM_OVERLAP : 0.0f), colors(owner._scratch.colors) {
        buildOfMaterial.fill(-1);
        cornerIndex.fill(UINT32_MAX);
        grid._scratch.shadowVertices.clear();
        grid._scratch.shadowIndices.clear();
    }

    static int padIndex(int x, int y, int z) { return ((y + 1) * P + (z + 1)) * P + (x + 1); }

    // Geometry per material used in this chunk, in scratch buffers that keep their capacity
    // from one rebuild to the next. Whether a material's cells all have one colour decides
    // where the colour goes (vertices or cell shades), so that is found first.
    [[gnu::always_inline]] void startBuilds() {
        for (const Cell& cell : chunk.cells) {
            if (!cell.present || !cell.visible) continue;
            int& b = buildOfMaterial[cell.material];
            const glm::u8vec3 rgb(cell.color);
            if (b < 0) {
                b = static_cast<int>(buildCount++);
                if (builds.size() < buildCount) builds.emplace_back();
                Build& build = builds[static_cast<size_t>(b)];
                build.vertices.clear();
                build.indices.clear();
                build.material = cell.material;
                build.color = rgb;
                build.mixed = false;
                canMerge[cell.material] = grid._mergeFaces && grid.mergeable(cell.material);
            } else if (builds[static_cast<size_t>(b)].color != rgb) {
                builds[static_cast<size_t>(b)].mixed = true;
            }
        }
        for (size_t i = 0; i < buildCount; ++i) anyMixed = anyMixed || (shaded && builds[i].mixed);
    }

    [[gnu::always_inline]] void readNeighbourhood() {
        const Chunk* around[3][3][3] = {};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0 && dz == 0) {
                        around[1][1][1] = &chunk;
                        continue;
                    }
                    auto it = grid._chunks.find(key + glm::ivec3(dx, dy, dz));
                    around[dy + 1][dz + 1][dx + 1] = it == grid._chunks.end() ? nullptr : &it->second;
                }
        // Locals, not members, in the loop: its byte stores could alias any member.
        const bool mixed = anyMixed;
        uint8_t* solidAt = solid.data();
        glm::u8vec4* colorAt = colors.data();
        for (int y = -1; y <= N; ++y)
            for (int z = -1; z <= N; ++z)
                for (int x = -1; x <= N; ++x) {
                    const int cx = x < 0 ? 0 : (x >= N ? 2 : 1), cy = y < 0 ? 0 : (y >= N ? 2 : 1),
                              cz = z < 0 ? 0 : (z >= N ? 2 : 1);
                    const Chunk* source = around[cy][cz][cx];
                    const auto p = static_cast<size_t>(padIndex(x, y, z));
                    if (!source) {
                        if (mixed) colorAt[p] = glm::u8vec4(255);
                        continue;
                    }
                    const int lx = x - (cx - 1) * N, ly = y - (cy - 1) * N, lz = z - (cz - 1) * N;
                    const Cell& c = source->cells[static_cast<size_t>((ly * N + lz) * N + lx)];
                    solidAt[p] = c.present && c.visible;
                    if (mixed) colorAt[p] = c.color;
                }
    }

    [[gnu::always_inline]] SliceWalk walkOf(const FaceDir& f) const {
        SliceWalk w{f};
        w.base = (N - 1) * (glm::max(-f.u, glm::ivec3(0)) + glm::max(-f.v, glm::ivec3(0)));
        w.across = glm::abs(f.n);
        w.normal = glm::vec3(f.n);
        // The same walk as steps through the padded solid array and the chunk's cells.
        auto padStep = [](const glm::ivec3& d) { return (d.y * P + d.z) * P + d.x; };
        auto cellStep = [](const glm::ivec3& d) { return (d.y * N + d.z) * N + d.x; };
        w.padU = padStep(f.u);
        w.padV = padStep(f.v);
        w.padS = padStep(w.across);
        w.padN = padStep(f.n);
        w.cellU = cellStep(f.u);
        w.cellV = cellStep(f.v);
        w.cellS = cellStep(w.across);
        w.padBase = padIndex(w.base.x, w.base.y, w.base.z);
        w.cellBase = cellStep(w.base);
        w.faceU = glm::vec3(f.u);
        w.faceV = glm::vec3(f.v);
        for (int k = 0; k < 4; ++k) {
            w.cornerU[k] = w.padU * SU[k];
            w.cornerV[k] = w.padV * SV[k];
            const glm::vec3 out = float(SU[k]) * w.faceU + float(SV[k]) * w.faceV;
            w.corner[k] = 0.5f * (glm::vec3(f.n) + out) + overlap * out;
        }
        return w;
    }

    // Every direction, every slice of it.
    [[gnu::always_inline]] void addFaces() {
        for (const FaceDir& f : FACES) {
            const SliceWalk walk = walkOf(f);
            for (int s = 0; s < N; ++s) {
                if (!maskSlice(walk, s)) continue;
                addLitQuads(walk, s);
                addShadowQuads(walk, s);
            }
        }
    }

    // Fills look and shape for slice s; false when it shows no face.
    [[gnu::always_inline]] bool maskSlice(const SliceWalk& w, int s) {
        // The walk and the arrays in locals: the loop then keeps them in registers (about 5% of
        // a rebuild of a nearly whole chunk, measured).
        const uint8_t* solidAt = solid.data();
        const Cell* cells = chunk.cells.data();
        uint32_t* lookAt = look.data();
        uint8_t* shapeAt = shape.data();
        const int padU = w.padU, padV = w.padV, padN = w.padN, cellU = w.cellU, cellV = w.cellV;
        const int padSlice = w.padBase + s * w.padS, cellSlice = w.cellBase + s * w.cellS;
        int cornerU[4], cornerV[4];
        for (int k = 0; k < 4; ++k) {
            cornerU[k] = w.cornerU[k];
            cornerV[k] = w.cornerV[k];
        }
        size_t found = 0;
        for (int b = 0; b < N; ++b)
            for (int a = 0; a < N; ++a) {
                const int pad = padSlice + a * padU + b * padV;
                const size_t m = static_cast<size_t>(b * N + a);
                lookAt[m] = 0;
                shapeAt[m] = 0;
                if (!solidAt[pad]) continue;
                const int front = pad + padN;
                if (solidAt[front]) continue;
                uint32_t levels = 0;
                for (int k = 0; k < 4; ++k) {
                    const bool s1 = solidAt[front + cornerU[k]] != 0, s2 = solidAt[front + cornerV[k]] != 0,
                               c = solidAt[front + cornerU[k] + cornerV[k]] != 0;
                    const uint32_t level = (s1 && s2) ? 3u : uint32_t(s1) + uint32_t(s2) + uint32_t(c);
                    levels |= level << (2 * k);
                }
                const Cell& cell = cells[cellSlice + a * cellU + b * cellV];
                lookAt[m] = 1u << 16 | uint32_t(cell.material) << 8 | levels;
                shapeAt[m] = 1;
                ++found;
            }
        faces += found;
        return found > 0;
    }

    // Greedy: from each face not yet taken, as far along u as the same look goes, then as many
    // rows along v as are that look all the way.
    [[gnu::always_inline]] void addLitQuads(const SliceWalk& w, int s) {
        const FaceDir& f = w.f;
        for (int b = 0; b < N; ++b)
            for (int a = 0; a < N; ++a) {
                const uint32_t k0 = look[static_cast<size_t>(b * N + a)];
                if (!k0) continue;
                const uint8_t material = static_cast<uint8_t>(k0 >> 8);
                uint8_t ao[4];
                for (int k = 0; k < 4; ++k) ao[k] = OCCLUSION[(k0 >> (2 * k)) & 3u];
                // Occlusion belongs to a corner: faces side by side share it where they meet.
                // So faces side by side with the same four levels have levels that do not
                // change along the line between them, and the quad interpolates them exactly
                // as the faces did (a quad wider and taller than one face is all one level).
                const bool merge = canMerge[material];
                int wide = 1, high = 1;
                if (merge) {
                    while (a + wide < N && look[static_cast<size_t>(b * N + a + wide)] == k0) ++wide;
                    for (; b + high < N; ++high) {
                        bool row = true;
                        for (int i = 0; i < wide && row; ++i) row = look[static_cast<size_t>((b + high) * N + a + i)] == k0;
                        if (!row) break;
                    }
                }
                for (int j = 0; j < high; ++j)
                    for (int i = 0; i < wide; ++i) look[static_cast<size_t>((b + j) * N + a + i)] = 0;
                ++quads;

                Build& build = builds[static_cast<size_t>(buildOfMaterial[material])];
                const glm::ivec3 first = w.base + a * f.u + b * f.v + s * w.across;
                const Cell& cell = chunk.cells[static_cast<size_t>((first.y * N + first.z) * N + first.x)];
                const glm::u8vec3 rgb = !shaded ? glm::u8vec3(cell.color) : (build.mixed ? glm::u8vec3(255) : build.color);
                const auto start = static_cast<uint32_t>(build.vertices.size());
                build.vertices.resize(start + 4);
                Vertex* vertex = &build.vertices[start];
                const glm::vec3 at(origin + first);
                const glm::vec3 along[4] = {glm::vec3(0), float(wide - 1) * w.faceU,
                                            float(wide - 1) * w.faceU + float(high - 1) * w.faceV,
                                            float(high - 1) * w.faceV};
                for (int k = 0; k < 4; ++k)
                    vertex[k] = {at + along[k] + w.corner[k], w.normal,
                                 glm::vec2(SU[k] > 0 ? float(wide) + overlap : -overlap,
                                           SV[k] > 0 ? float(high) + overlap : -overlap),
                                 glm::u8vec4(rgb, ao[k])};
                // Split the quad along the diagonal whose ends are less occluded, so the
                // shading stays symmetric instead of showing the triangles.
                const size_t i0 = build.indices.size();
                build.indices.resize(i0 + 6);
                uint32_t* index = &build.indices[i0];
                if (int(ao[0]) + int(ao[2]) >= int(ao[1]) + int(ao[3])) {
                    const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
                    for (int i = 0; i < 6; ++i) index[i] = start + order[i];
                } else {
                    const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
                    for (int i = 0; i < 6; ++i) index[i] = start + order[i];
                }
            }
    }

    // The shadow map sees only the shape: merge regardless of look.
    [[gnu::always_inline]] void addShadowQuads(const SliceWalk& w, int s) {
        const FaceDir& f = w.f;
        std::vector<Vertex>& shadowVertices = grid._scratch.shadowVertices;
        std::vector<uint32_t>& shadowIndices = grid._scratch.shadowIndices;
        for (int b = 0; b < N; ++b)
            for (int a = 0; a < N; ++a) {
                if (!shape[static_cast<size_t>(b * N + a)]) continue;
                int wide = 1, high = 1;
                if (grid._mergeFaces) {
                    while (a + wide < N && shape[static_cast<size_t>(b * N + a + wide)]) ++wide;
                    for (; b + high < N; ++high) {
                        bool row = true;
                        for (int i = 0; i < wide && row; ++i) row = shape[static_cast<size_t>((b + high) * N + a + i)] != 0;
                        if (!row) break;
                    }
                }
                for (int j = 0; j < high; ++j)
                    for (int i = 0; i < wide; ++i) shape[static_cast<size_t>((b + j) * N + a + i)] = 0;
                const glm::ivec3 first = w.base + a * f.u + b * f.v + s * w.across;
                uint32_t corners[4];
                for (int k = 0; k < 4; ++k) {
                    const glm::ivec3 du = f.u * SU[k], dv = f.v * SV[k];
                    const glm::ivec3 l = first + (SU[k] > 0 ? wide - 1 : 0) * f.u + (SV[k] > 0 ? high - 1 : 0) * f.v;
                    // Corner in doubled local units is 2l + 1 + n + du + dv; halve for the lattice.
                    const glm::ivec3 lattice = (2 * l + glm::ivec3(1) + f.n + du + dv) / 2;
                    uint32_t& shared =
                        cornerIndex[static_cast<size_t>((lattice.y * (N + 1) + lattice.z) * (N + 1) + lattice.x)];
                    if (shared == UINT32_MAX) {
                        shared = static_cast<uint32_t>(shadowVertices.size());
                        shadowVertices.push_back({glm::vec3(origin + l) + 0.5f * glm::vec3(f.n + du + dv)});
                    }
                    corners[k] = shared;
                }
                shadowIndices.insert(shadowIndices.end(),
                                     {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
            }
    }

    // Cell shades for the meshes whose cells differ in colour: the colours of the chunk and its
    // border, where the overlap at a seam looks. An empty cell takes a solid neighbour's colour:
    // the overlap at the building's outline lies in it.
    [[gnu::always_inline]] void fillCellShades() {
        if (!anyMixed) return;
        CellShades& shades = grid._scratch.shades;
        shades.origin = origin - glm::ivec3(1);
        shades.size = glm::ivec3(P);
        shades.texels.resize(static_cast<size_t>(P * P * P));
        static constexpr glm::ivec3 SIDES[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int z = -1; z <= N; ++z)
            for (int y = -1; y <= N; ++y)
                for (int x = -1; x <= N; ++x) {
                    const auto p = static_cast<size_t>(padIndex(x, y, z));
                    glm::u8vec4 color = colors[p];
                    if (!solid[p])
                        for (const glm::ivec3& d : SIDES) {
                            const glm::ivec3 q = glm::ivec3(x, y, z) + d;
                            if (glm::any(glm::lessThan(q, glm::ivec3(-1))) || glm::any(glm::greaterThan(q, glm::ivec3(N))))
                                continue;
                            const auto qi = static_cast<size_t>(padIndex(q.x, q.y, q.z));
                            if (solid[qi]) {
                                color = colors[qi];
                                break;
                            }
                        }
                    shades.texels[static_cast<size_t>(((z + 1) * P + (y + 1)) * P + (x + 1))] = color;
                }
    }

    // Reuses the chunk's mesh objects where the material is the same, so the renderer updates
    // its buffers in place instead of allocating new ones. A material whose cells are all
    // covered has no faces and no mesh.
    [[gnu::always_inline]] void store() {
        std::vector<std::pair<uint8_t, std::shared_ptr<Mesh>>> meshes;
        for (size_t i = 0; i < buildCount; ++i) {
            const Build& build = builds[i];
            if (build.indices.empty()) continue;
            std::shared_ptr<Mesh> mesh;
            for (auto& [material, old] : chunk.meshes)
                if (old && material == build.material) {
                    mesh = std::move(old);
                    break;
                }
            if (!mesh) mesh = std::make_shared<Mesh>();
            mesh->setData(build.vertices, build.indices);
            mesh->setFaceEdges(FACE_EDGES);
            if (shaded && build.mixed)
                mesh->setCellShades(grid._scratch.shades);
            else if (!mesh->cellShades().empty())
                mesh->setCellShades({});
            meshes.emplace_back(build.material, std::move(mesh));
        }
        chunk.meshes = std::move(meshes);
        if (!chunk.shadow) chunk.shadow = std::make_shared<Mesh>();
        chunk.shadow->setData(grid._scratch.shadowVertices, grid._scratch.shadowIndices);
        chunk.faces = faces;
        chunk.quads = quads;
    }
};

void VoxelGridRenderer::rebuildChunk(const glm::ivec3& key, Chunk& chunk) {
    chunk.dirty = false;
    ++_chunkRebuilds;
    ChunkBuilder builder(*this, key, chunk);
    builder.startBuilds();
    builder.readNeighbourhood();
    builder.addFaces();
    builder.fillCellShades();
    builder.store();
}

} // namespace engine
