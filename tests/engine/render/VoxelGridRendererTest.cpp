// The standing building's mesh: which faces a voxel grid draws, how hidden cells count, that
// rebuilding only the chunks a change touches gives the same mesh as building from scratch, and
// that merging faces into larger quads covers exactly the faces drawn apart, with their look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using engine::VoxelGridRenderer;
using Cells = std::vector<glm::ivec3>;

Cells block(const glm::ivec3& lo, const glm::ivec3& hi) {
    Cells cells;
    for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z)
            for (int x = lo.x; x <= hi.x; ++x) cells.push_back({x, y, z});
    return cells;
}

Cells without(Cells cells, const Cells& removed) {
    std::erase_if(cells, [&](const glm::ivec3& c) { return std::find(removed.begin(), removed.end(), c) != removed.end(); });
    return cells;
}

// Order-independent fingerprint of a grid's meshes: positions, normals and occlusion of every
// vertex, and the triangle count.
struct MeshPrint {
    double positions = 0, normals = 0, occlusion = 0;
    size_t triangles = 0;
    bool operator==(const MeshPrint&) const = default;
};

MeshPrint print(const VoxelGridRenderer& grid) {
    MeshPrint p;
    for (const auto& part : grid.meshes()) {
        for (const engine::Vertex& v : part.mesh->vertices()) {
            p.positions += v.position.x * 1.0 + v.position.y * 3.0 + v.position.z * 7.0;
            p.normals += v.normal.x * 1.0 + v.normal.y * 3.0 + v.normal.z * 7.0 + (v.position.x + v.position.y) * v.normal.z;
            p.occlusion += v.color.a * (1.0 + v.position.x * 0.01 + v.position.y * 0.001);
        }
        p.triangles += part.mesh->triangleCount();
    }
    return p;
}


// --- merged quads against the faces drawn apart ---------------------------------------------

// A triangle of a grid's meshes, its vertices copied (meshes are rebuilt in place).
struct Tri {
    uint8_t material = 0;
    engine::Vertex v[3];
    engine::CellShades shades;
};

std::vector<Tri> trianglesOf(const VoxelGridRenderer& grid) {
    std::vector<Tri> out;
    for (const auto& part : grid.meshes()) {
        const auto& vs = part.mesh->vertices();
        const auto& is = part.mesh->indices();
        for (size_t i = 0; i + 2 < is.size(); i += 3)
            out.push_back({part.material, {vs[is[i]], vs[is[i + 1]], vs[is[i + 2]]}, part.mesh->cellShades()});
    }
    return out;
}

// How a surface looks at a point, from what the lit shader reads: the interpolated occlusion,
// where the point lies within its face (the uv the edge band and a texture use, modulo 1) and
// the colour (vertex colour times the cell's shade).
struct Look {
    uint8_t material = 0;
    glm::ivec3 normal{0};
    float occlusion = 0;
    glm::vec2 inFace{0};
    glm::vec3 color{0};
};

Look lookAt(const Tri& t, const glm::vec3& bary) {
    Look look;
    look.material = t.material;
    look.normal = glm::ivec3(glm::round(t.v[0].normal));
    glm::vec3 position(0), rgb(0);
    glm::vec2 uv(0);
    for (int k = 0; k < 3; ++k) {
        position += bary[k] * t.v[k].position;
        uv += bary[k] * t.v[k].uv;
        look.occlusion += bary[k] * float(t.v[k].color.a);
        rgb += bary[k] * glm::vec3(t.v[k].color);
    }
    look.inFace = glm::fract(uv);
    glm::vec3 shade(255.0f);
    if (!t.shades.empty()) {
        // As the shader finds the cell: the point pulled half a cell back along the normal.
        const glm::ivec3 cell = glm::ivec3(glm::floor(position - 0.5f * t.v[0].normal + 0.5f)) - t.shades.origin;
        const glm::ivec3 c = glm::clamp(cell, glm::ivec3(0), t.shades.size - 1);
        shade = glm::vec3(t.shades.texels[static_cast<size_t>((c.z * t.shades.size.y + c.y) * t.shades.size.x + c.x)]);
    }
    look.color = rgb * shade / 255.0f;
    return look;
}

// The barycentric coordinates of p in t when p lies on t (in its plane, inside or on an edge).
bool covers(const Tri& t, const glm::vec3& p, const glm::ivec3& normal, glm::vec3& bary) {
    if (glm::ivec3(glm::round(t.v[0].normal)) != normal) return false;
    const int axis = normal.x != 0 ? 0 : (normal.y != 0 ? 1 : 2);
    if (std::abs(t.v[0].position[axis] - p[axis]) > 1e-4f) return false;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const glm::vec2 a(t.v[0].position[i], t.v[0].position[j]), b(t.v[1].position[i], t.v[1].position[j]),
        c(t.v[2].position[i], t.v[2].position[j]), q(p[i], p[j]);
    const float d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::abs(d) < 1e-9f) return false;
    const float w1 = ((q.x - a.x) * (c.y - a.y) - (c.x - a.x) * (q.y - a.y)) / d;
    const float w2 = ((b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y)) / d;
    bary = {1.0f - w1 - w2, w1, w2};
    return bary.x >= -1e-5f && bary.y >= -1e-5f && bary.z >= -1e-5f;
}

// Area per material and direction, corners snapped to the grid's half units: the quads reach a
// hair past their edges so that seams close, which snapping takes off again.
std::map<std::tuple<int, int, int, int>, double> areaOf(const std::vector<Tri>& tris) {
    std::map<std::tuple<int, int, int, int>, double> area;
    for (const Tri& t : tris) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = glm::round(t.v[k].position * 2.0f) * 0.5f;
        const glm::ivec3 n = glm::ivec3(glm::round(t.v[0].normal));
        area[{t.material, n.x, n.y, n.z}] += 0.5 * glm::length(glm::cross(p[1] - p[0], p[2] - p[0]));
    }
    return area;
}

// Merged triangles of grid that cover p on a face with that normal.
int coverCount(const VoxelGridRenderer& grid, const glm::vec3& p, const glm::ivec3& normal) {
    int count = 0;
    glm::vec3 bary;
    for (const Tri& t : trianglesOf(grid)) count += covers(t, p, normal, bary) ? 1 : 0;
    return count;
}

// Draws the grid's faces apart and merged and checks that the merged quads cover the same
// surface with the same look: the same area per material and direction, and at points inside
// every face drawn apart, a merged triangle that looks the same there. Leaves the grid merged.
void expectMergedLikeApart(VoxelGridRenderer& grid, const std::string& label) {
    grid.setMergeFaces(false);
    grid.updateMeshes();
    const std::vector<Tri> apart = trianglesOf(grid);
    const size_t faces = grid.faceCount();
    grid.setMergeFaces(true);
    grid.updateMeshes();
    const std::vector<Tri> merged = trianglesOf(grid);
    EXPECT_EQ(grid.faceCount(), faces) << label;
    EXPECT_EQ(apart.size(), 2 * faces) << label;
    EXPECT_EQ(merged.size(), 2 * grid.quadCount()) << label;
    EXPECT_EQ(areaOf(merged), areaOf(apart)) << label;

    // Points well inside each triangle, away from its edges and from the diagonals of quads.
    static const glm::vec3 SAMPLES[] = {{0.62f, 0.23f, 0.15f}, {0.21f, 0.53f, 0.26f}, {0.17f, 0.19f, 0.64f}};
    int failures = 0;
    for (const Tri& t : apart)
        for (const glm::vec3& bary : SAMPLES) {
            const glm::vec3 p = bary.x * t.v[0].position + bary.y * t.v[1].position + bary.z * t.v[2].position;
            const Look want = lookAt(t, bary);
            int covering = 0;
            for (const Tri& m : merged) {
                glm::vec3 at;
                if (!covers(m, p, want.normal, at)) continue;
                ++covering;
                const Look got = lookAt(m, at);
                const bool same = got.material == want.material && std::abs(got.occlusion - want.occlusion) <= 1.0f &&
                                  glm::all(glm::lessThan(glm::abs(got.inFace - want.inFace), glm::vec2(0.01f))) &&
                                  glm::all(glm::lessThan(glm::abs(got.color - want.color), glm::vec3(0.51f)));
                if (!same && ++failures <= 5)
                    ADD_FAILURE() << label << ": at " << p.x << "," << p.y << "," << p.z << " material " << int(got.material)
                                  << " vs " << int(want.material) << ", occlusion " << got.occlusion << " vs "
                                  << want.occlusion << ", uv " << got.inFace.x << "," << got.inFace.y << " vs "
                                  << want.inFace.x << "," << want.inFace.y << ", colour " << got.color.r << ","
                                  << got.color.g << "," << got.color.b << " vs " << want.color.r << "," << want.color.g
                                  << "," << want.color.b;
            }
            if (covering == 0 && ++failures <= 5)
                ADD_FAILURE() << label << ": no merged quad at " << p.x << "," << p.y << "," << p.z;
        }
}

// A steady shade per position, a few values, as the game varies its bricks.
glm::u8vec4 shadeOf(const glm::ivec3& c) {
    const uint32_t h = static_cast<uint32_t>(c.x) * 73856093u ^ static_cast<uint32_t>(c.y) * 19349663u ^
                       static_cast<uint32_t>(c.z) * 83492791u;
    const auto v = static_cast<uint8_t>(214 + (h >> 7) % 3 * 20);
    return {v, v, v, 255};
}


class VoxelGridRendererTest : public testing_support::TestEngine {
protected:
    VoxelGridRenderer* makeGrid(const Cells& cells) {
        auto* grid = world().createNode("building")->addComponent<VoxelGridRenderer>();
        for (const auto& c : cells) grid->setCell(c);
        grid->updateMeshes();
        return grid;
    }
};

TEST_F(VoxelGridRendererTest, DrawsOnlyTheFacesNoNeighbourCoversMergedIntoQuads) {
    struct Case {
        const char* shape;
        Cells cells;
        size_t faces; // counted by hand
        size_t quads; // the faces merged, counted by hand
    };
    const Cells cube = block({0, 0, 0}, {2, 2, 2});
    constexpr int N = VoxelGridRenderer::CHUNK_SIZE;
    // Quads stop at chunk borders: each side of a 20-wide block is cut into this many squared.
    constexpr size_t bands = (20 + N - 1) / N;
    const Case cases[] = {
        {"one box", {{0, 0, 0}}, 6, 6},
        {"two side by side", {{0, 0, 0}, {1, 0, 0}}, 10, 6},
        {"three in a row", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 14, 6},
        // Top and bottom are L-shaped (two quads each); the two ends on each side lie in
        // different planes.
        {"an L of three", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 14, 10},
        {"two sharing only an edge", {{0, 0, 0}, {1, 1, 0}}, 12, 12},
        {"a solid 3x3x3 block", cube, 54, 6},
        // The hollow centre uncovers one face of each of its six neighbours.
        {"3x3x3 without its centre", without(cube, {{1, 1, 1}}), 60, 12},
        // Three sides lose a corner (two quads each), three faces inside the notch.
        {"3x3x3 without a corner", without(cube, {{0, 0, 0}}), 54 - 3 + 3, 12},
        // Two sides with a notch in an edge (three quads each), four faces inside it.
        {"3x3x3 without an edge's middle", without(cube, {{1, 0, 0}}), 54 - 2 + 4, 14},
        // A side with a hole (four quads around it), five faces inside.
        {"3x3x3 without a face's centre", without(cube, {{1, 1, 0}}), 54 - 1 + 5, 14},
        {"a 20x20x20 building", block({0, 0, 0}, {19, 19, 19}), 6 * 400, 6 * bands * bands},
        // These pairs touch across chunk borders, also at negative cells; quads stop there.
        {"two across a chunk border", {{N - 1, 0, 0}, {N, 0, 0}}, 10, 10},
        {"two across the origin", {{-1, 0, 0}, {0, 0, 0}}, 10, 10},
        {"2x2x2 around a chunk corner", block({N - 1, N - 1, N - 1}, {N, N, N}), 24, 24},
        {"2x2x2 around the origin", block({-1, -1, -1}, {0, 0, 0}), 24, 24},
    };
    for (const Case& c : cases) {
        VoxelGridRenderer* grid = makeGrid(c.cells);
        EXPECT_EQ(grid->faceCount(), c.faces) << c.shape;
        EXPECT_EQ(grid->quadCount(), c.quads) << c.shape;
        size_t triangles = 0;
        for (const auto& part : grid->meshes()) triangles += part.mesh->triangleCount();
        EXPECT_EQ(triangles, c.quads * 2) << c.shape;
        // Apart, every face is a quad of its own.
        grid->setMergeFaces(false);
        grid->updateMeshes();
        EXPECT_EQ(grid->faceCount(), c.faces) << c.shape;
        EXPECT_EQ(grid->quadCount(), c.faces) << c.shape;
        grid->node()->destroy();
    }
}

TEST_F(VoxelGridRendererTest, HiddenCellsDrawLikeAbsentOnesAndCoverAgainWhenShown) {
    VoxelGridRenderer* grid = makeGrid(block({0, 0, 0}, {2, 2, 2}));
    const MeshPrint solid = print(*grid);
    grid->setCellVisible({1, 1, 0}, false);
    grid->updateMeshes();
    EXPECT_EQ(grid->faceCount(), 58u);
    EXPECT_TRUE(grid->hasCell({1, 1, 0}));
    EXPECT_FALSE(grid->isCellVisible({1, 1, 0}));
    grid->setCellVisible({1, 1, 0}, true);
    grid->updateMeshes();
    EXPECT_EQ(print(*grid), solid);
    // Layer by layer, as the building is revealed from the bottom.
    for (const auto& c : block({0, 0, 0}, {2, 2, 2})) grid->setCellVisible(c, false);
    grid->updateMeshes();
    EXPECT_EQ(grid->faceCount(), 0u);
    EXPECT_EQ(grid->cellCount(), 27u);
    for (int layer = 0; layer < 3; ++layer) {
        for (const auto& c : block({0, layer, 0}, {2, layer, 2})) grid->setCellVisible(c, true);
        grid->updateMeshes();
        const size_t height = static_cast<size_t>(layer + 1);
        EXPECT_EQ(grid->faceCount(), 2 * 9 + 4 * 3 * height) << "after layer " << layer;
    }
}

TEST_F(VoxelGridRendererTest, IncrementalRebuildsMatchABuildFromScratch) {
    Cells cells = block({0, 0, 0}, {19, 19, 19});
    VoxelGridRenderer* grid = makeGrid(cells);
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        // Knock out a few boxes, some on either side of a chunk border, as a swing would.
        constexpr int N = VoxelGridRenderer::CHUNK_SIZE;
        static_assert(N < 20, "the block spans a chunk border");
        for (int i = 0; i < 1 + round % 4; ++i) {
            std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
            glm::ivec3 c = cells[pick(rng)];
            if (i == 0) c.x = (round % 2) ? N - 1 : N;
            if (std::find(cells.begin(), cells.end(), c) == cells.end()) continue;
            EXPECT_TRUE(grid->removeCell(c));
            cells = without(cells, {c});
        }
        grid->updateMeshes();
        VoxelGridRenderer* fresh = makeGrid(cells);
        ASSERT_EQ(grid->faceCount(), fresh->faceCount()) << "round " << round;
        ASSERT_EQ(print(*grid), print(*fresh)) << "round " << round;
        fresh->node()->destroy();
        frames(1);
    }
    EXPECT_FALSE(grid->removeCell({100, 0, 0}));
}

TEST_F(VoxelGridRendererTest, AChangeRebuildsOnlyTheChunksThatDependOnIt) {
    constexpr int N = VoxelGridRenderer::CHUNK_SIZE;
    VoxelGridRenderer* grid = makeGrid(block({0, 0, 0}, {3 * N - 1, 3 * N - 1, 3 * N - 1})); // 3 x 3 x 3 chunks
    struct Case {
        glm::ivec3 cell;
        uint64_t chunks;
    };
    const Case cases[] = {
        {{N + 3, N + 3, N + 3}, 1}, // inside the middle chunk
        {{N, N + 3, N + 3}, 2},     // on a face of it
        {{N, N, N + 3}, 4},         // on an edge
        {{N, N, N}, 8},             // on a corner
    };
    for (const Case& c : cases) {
        const uint64_t before = grid->chunkRebuilds();
        grid->removeCell(c.cell);
        grid->updateMeshes();
        EXPECT_EQ(grid->chunkRebuilds() - before, c.chunks) << c.cell.x << "," << c.cell.y << "," << c.cell.z;
    }
    // Nothing changed, nothing rebuilt.
    const uint64_t before = grid->chunkRebuilds();
    grid->updateMeshes();
    EXPECT_EQ(grid->chunkRebuilds(), before);
}

TEST_F(VoxelGridRendererTest, CellsOfDifferentMaterialsGoToSeparateMeshesWithTheirColour) {
    auto* grid = world().createNode("building")->addComponent<VoxelGridRenderer>();
    grid->setMaterial(0, engine::Material::colored({0.8f, 0.4f, 0.3f, 1}));
    grid->setMaterial(1, engine::Material::colored({1.0f, 0.8f, 0.1f, 1}));
    for (const auto& c : block({0, 0, 0}, {3, 0, 0})) grid->setCell(c, 0);
    grid->setCell({4, 0, 0}, 1, {255, 200, 0, 255}); // the key box
    grid->updateMeshes();
    ASSERT_EQ(grid->meshes().size(), 2u);
    for (const auto& part : grid->meshes()) {
        const size_t quads = part.mesh->triangleCount() / 2;
        // Every cell of a mesh has the same colour here: it is in the vertices, no cell shades.
        EXPECT_TRUE(part.mesh->cellShades().empty());
        if (part.material == 1) {
            EXPECT_EQ(quads, 5u);
            for (const auto& v : part.mesh->vertices()) EXPECT_EQ(glm::ivec3(v.color), glm::ivec3(255, 200, 0));
        } else {
            EXPECT_EQ(quads, 5u); // four in a row: each side one quad, plus the far end
        }
    }
    // Faces between the key box and the bricks are covered, whatever their materials.
    EXPECT_EQ(grid->faceCount(), 22u);
}

TEST_F(VoxelGridRendererTest, CornersInsideCreasesAreShadedDarker) {
    // A floor with a wall on it: the floor's vertices along the wall are occluded, the far ones open.
    Cells cells = block({0, 0, 0}, {4, 0, 4});
    for (const auto& c : block({0, 1, 0}, {4, 1, 0})) cells.push_back(c);
    VoxelGridRenderer* grid = makeGrid(cells);
    int creased = 0, open = 0;
    for (const auto& part : grid->meshes())
        for (const auto& v : part.mesh->vertices()) {
            // Merged quads reach a hair past their corners: compare positions loosely.
            auto at = [](float a, float b) { return std::abs(a - b) < 0.01f; };
            if (v.normal.y < 0.5f || !at(v.position.y, 0.5f)) continue; // the floor's top
            if (at(v.position.z, 0.5f)) {
                EXPECT_LT(v.color.a, 255);
                ++creased;
            }
            if (at(v.position.z, 4.5f)) {
                EXPECT_EQ(v.color.a, 255);
                ++open;
            }
        }
    EXPECT_GT(creased, 0);
    EXPECT_GT(open, 0);
}

TEST_F(VoxelGridRendererTest, AClonedGridDrawsTheSameCellsWithItsOwnMeshes) {
    VoxelGridRenderer* grid = makeGrid(block({0, 0, 0}, {4, 4, 4}));
    engine::Node* copyNode = grid->node()->clone(nullptr);
    auto* copy = copyNode->getComponent<VoxelGridRenderer>();
    ASSERT_NE(copy, nullptr);
    copy->updateMeshes();
    EXPECT_EQ(print(*copy), print(*grid));
    copy->removeCell({0, 0, 0});
    copy->updateMeshes();
    grid->updateMeshes();
    EXPECT_EQ(grid->faceCount(), 150u);
    EXPECT_EQ(copy->faceCount(), 150u);
    EXPECT_NE(print(*copy), print(*grid));
}

TEST_F(VoxelGridRendererTest, MergedQuadsCoverExactlyTheFacesDrawnApartWithTheirLook) {
    struct Scene {
        const char* name;
        std::function<void(VoxelGridRenderer&)> build;
    };
    const Scene scenes[] = {
        {"a wall of one colour with a window",
         [](VoxelGridRenderer& g) {
             for (const auto& c : without(block({0, 0, 0}, {9, 5, 1}), block({4, 2, 0}, {5, 3, 1}))) g.setCell(c);
         }},
        {"bricks of varied shades around a key box and a diamond box, across chunk borders",
         [](VoxelGridRenderer& g) {
             for (const auto& c : block({-3, 0, -3}, {9, 5, 4})) g.setCell(c, 0, shadeOf(c));
             g.setCell({2, 5, 1}, 1, {255, 200, 0, 255});
             g.setCell({-3, 2, 0}, 2, {120, 220, 255, 255});
         }},
        {"a floor with a wall and stairs: occlusion along creases",
         [](VoxelGridRenderer& g) {
             for (const auto& c : block({0, 0, 0}, {11, 0, 9})) g.setCell(c, 0, shadeOf(c));
             for (const auto& c : block({0, 1, 0}, {11, 3, 0})) g.setCell(c, 0, shadeOf(c));
             for (int step = 0; step < 5; ++step)
                 for (const auto& c : block({2 + step, 1, 1}, {2 + step, 1 + step, 4})) g.setCell(c, 1);
         }},
        {"random holes, hidden and removed boxes, three materials",
         [](VoxelGridRenderer& g) {
             std::mt19937 rng(21);
             std::uniform_int_distribution<int> percent(0, 99);
             for (const auto& c : block({-2, -1, 3}, {10, 8, 13})) {
                 const int roll = percent(rng);
                 if (roll < 30) continue;
                 const uint8_t material = roll < 34 ? 1 : (roll < 38 ? 2 : 0);
                 g.setCell(c, material, shadeOf(c));
                 if (roll >= 90) g.setCellVisible(c, false);
                 if (roll >= 86 && roll < 90) g.removeCell(c);
             }
         }},
    };
    for (const Scene& scene : scenes) {
        auto* grid = world().createNode("building")->addComponent<VoxelGridRenderer>();
        scene.build(*grid);
        grid->updateMeshes();
        expectMergedLikeApart(*grid, scene.name);
        EXPECT_LT(grid->quadCount(), grid->faceCount()) << scene.name;
        grid->node()->destroy();
    }
}

TEST_F(VoxelGridRendererTest, ABrokenBoxLeavesTheMergedMeshAndUncoversItsNeighbours) {
    auto* grid = world().createNode("building")->addComponent<VoxelGridRenderer>();
    for (const auto& c : block({0, 0, 0}, {11, 5, 2})) grid->setCell(c, 0, shadeOf(c));
    grid->updateMeshes();
    const MeshPrint whole = print(*grid);
    const size_t wholeQuads = grid->quadCount();
    struct Case {
        const char* where;
        glm::ivec3 cell;
    };
    const Case cases[] = {
        {"in the middle of the front", {5, 3, 0}},
        {"on a chunk border", {8, 2, 0}},
        {"at a corner", {11, 5, 0}},
    };
    // Points on the box's front face, on the face behind it and on its left neighbour's side.
    auto front = [](const glm::ivec3& c) { return glm::vec3(c) + glm::vec3(0.3f, 0.2f, -0.5f); };
    auto behind = [](const glm::ivec3& c) { return glm::vec3(c) + glm::vec3(0.3f, 0.2f, 0.5f); };
    auto leftSide = [](const glm::ivec3& c) { return glm::vec3(c) + glm::vec3(-0.5f, 0.2f, -0.3f); };
    for (const Case& c : cases) {
        EXPECT_EQ(coverCount(*grid, front(c.cell), {0, 0, -1}), 1) << c.where;
        EXPECT_EQ(coverCount(*grid, behind(c.cell), {0, 0, -1}), 0) << c.where;
        EXPECT_EQ(coverCount(*grid, leftSide(c.cell), {1, 0, 0}), 0) << c.where;

        grid->setCellVisible(c.cell, false);
        grid->updateMeshes();
        EXPECT_EQ(coverCount(*grid, front(c.cell), {0, 0, -1}), 0) << c.where << ": its face is gone";
        EXPECT_EQ(coverCount(*grid, behind(c.cell), {0, 0, -1}), 1) << c.where << ": the box behind shows";
        EXPECT_EQ(coverCount(*grid, leftSide(c.cell), {1, 0, 0}), 1) << c.where << ": the neighbour's side shows";
        expectMergedLikeApart(*grid, std::string("hidden ") + c.where);

        grid->setCellVisible(c.cell, true);
        grid->updateMeshes();
        EXPECT_EQ(print(*grid), whole) << c.where;
        EXPECT_EQ(grid->quadCount(), wholeQuads) << c.where;
    }
    // Broken for good, one after another, as a swing breaks them.
    for (const Case& c : cases) grid->removeCell(c.cell);
    grid->updateMeshes();
    for (const Case& c : cases) EXPECT_EQ(coverCount(*grid, front(c.cell), {0, 0, -1}), 0) << c.where;
    expectMergedLikeApart(*grid, "three removed");
}

TEST_F(VoxelGridRendererTest, ATexturedMaterialMergesOnlyWhereItsTextureRepeatsOncePerFace) {
    auto image = std::make_shared<engine::ImageAsset>();
    image->width = image->height = 2;
    image->pixels.assign(16, 200);
    auto textured = [&](glm::vec2 scale) {
        auto m = std::make_shared<engine::Material>();
        m->image = image;
        m->textureScale = scale;
        return m;
    };
    struct Case {
        const char* material;
        std::shared_ptr<const engine::Material> look;
        bool merged;
    };
    const Case cases[] = {
        {"plain colour", engine::Material::colored({0.5f, 0.5f, 0.5f, 1}), true},
        {"texture once per face", textured({1, 1}), true},
        {"texture twice per face", textured({2, 3}), true},
        {"half a texture per face", textured({0.5f, 1}), false},
    };
    for (const Case& c : cases) {
        VoxelGridRenderer* grid = makeGrid(block({0, 0, 0}, {3, 3, 3}));
        grid->setMaterial(0, c.look);
        grid->updateMeshes();
        EXPECT_EQ(grid->quadCount(), c.merged ? 6u : grid->faceCount()) << c.material;
        // A merged quad's uv run over whole faces: each face still sees the texture from 0 to 1.
        expectMergedLikeApart(*grid, c.material);
        grid->node()->destroy();
    }
}

} // namespace
