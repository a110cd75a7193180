// The standing building's mesh: which faces a voxel grid draws, how hidden cells count, and that
// rebuilding only the chunks a change touches gives the same mesh as building from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/render/VoxelGridRenderer.h"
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

class VoxelGridRendererTest : public testing_support::TestEngine {
protected:
    VoxelGridRenderer* makeGrid(const Cells& cells) {
        auto* grid = world().createNode("building")->addComponent<VoxelGridRenderer>();
        for (const auto& c : cells) grid->setCell(c);
        grid->updateMeshes();
        return grid;
    }
};

TEST_F(VoxelGridRendererTest, DrawsOnlyTheFacesNoNeighbourCovers) {
    struct Case {
        const char* shape;
        Cells cells;
        size_t faces; // counted by hand
    };
    const Cells cube = block({0, 0, 0}, {2, 2, 2});
    const Case cases[] = {
        {"one box", {{0, 0, 0}}, 6},
        {"two side by side", {{0, 0, 0}, {1, 0, 0}}, 10},
        {"three in a row", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 14},
        {"an L of three", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 14},
        {"two sharing only an edge", {{0, 0, 0}, {1, 1, 0}}, 12},
        {"a solid 3x3x3 block", cube, 54},
        // The hollow centre uncovers one face of each of its six neighbours.
        {"3x3x3 without its centre", without(cube, {{1, 1, 1}}), 60},
        {"3x3x3 without a corner", without(cube, {{0, 0, 0}}), 54 - 3 + 3},
        {"3x3x3 without an edge's middle", without(cube, {{1, 0, 0}}), 54 - 2 + 4},
        {"3x3x3 without a face's centre", without(cube, {{1, 1, 0}}), 54 - 1 + 5},
        {"a 20x20x20 building", block({0, 0, 0}, {19, 19, 19}), 6 * 400},
        // Chunks are 8 wide: these pairs touch across chunk borders, also at negative cells.
        {"two across a chunk border", {{7, 0, 0}, {8, 0, 0}}, 10},
        {"two across the origin", {{-1, 0, 0}, {0, 0, 0}}, 10},
        {"2x2x2 around a chunk corner", block({7, 7, 7}, {8, 8, 8}), 24},
        {"2x2x2 around the origin", block({-1, -1, -1}, {0, 0, 0}), 24},
    };
    for (const Case& c : cases) {
        VoxelGridRenderer* grid = makeGrid(c.cells);
        EXPECT_EQ(grid->faceCount(), c.faces) << c.shape;
        size_t triangles = 0;
        for (const auto& part : grid->meshes()) triangles += part.mesh->triangleCount();
        EXPECT_EQ(triangles, c.faces * 2) << c.shape;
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
        // Knock out a few boxes, some on chunk borders (7/8 and 15/16), as a swing would.
        for (int i = 0; i < 1 + round % 4; ++i) {
            std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
            glm::ivec3 c = cells[pick(rng)];
            if (i == 0) c.x = (round % 2) ? 7 : 16;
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
    VoxelGridRenderer* grid = makeGrid(block({0, 0, 0}, {23, 23, 23})); // 3 x 3 x 3 chunks
    struct Case {
        glm::ivec3 cell;
        uint64_t chunks;
    };
    const Case cases[] = {
        {{11, 11, 11}, 1}, // inside the middle chunk
        {{8, 11, 11}, 2},  // on a face of it
        {{8, 8, 11}, 4},   // on an edge
        {{8, 8, 8}, 8},    // on a corner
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
        const size_t faces = part.mesh->triangleCount() / 2;
        if (part.material == 1) {
            EXPECT_EQ(faces, 5u);
            for (const auto& v : part.mesh->vertices()) EXPECT_EQ(glm::ivec3(v.color), glm::ivec3(255, 200, 0));
        } else {
            EXPECT_EQ(faces, 17u); // four in a row: 4 sides each, plus the far end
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
            if (v.normal.y < 0.5f || v.position.y != 0.5f) continue; // the floor's top
            if (v.position.z == 0.5f) {
                EXPECT_LT(v.color.a, 255);
                ++creased;
            }
            if (v.position.z == 4.5f) {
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

} // namespace
