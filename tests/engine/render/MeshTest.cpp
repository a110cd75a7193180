// Generated shapes and mesh merging: triangles facing out, normals matching them, transforms
// applied to positions and normals (the chain's links are merged into one mesh).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"

namespace {

using engine::Mesh;

glm::vec3 triangleNormal(const Mesh& mesh, size_t t) {
    const auto& v = mesh.vertices();
    const auto& i = mesh.indices();
    const glm::vec3 a = v[i[3 * t]].position, b = v[i[3 * t + 1]].position, c = v[i[3 * t + 2]].position;
    return glm::cross(b - a, c - a);
}

// Every triangle's winding agrees with its vertices' normals (counter-clockwise from outside),
// and every normal has unit length.
void expectConsistentNormals(const Mesh& mesh, const std::string& what) {
    ASSERT_FALSE(mesh.empty()) << what;
    for (const auto& v : mesh.vertices()) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << what;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const glm::vec3 n = triangleNormal(mesh, t);
        if (glm::length(n) < 1e-9f) continue; // a sliver at a pole
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(glm::dot(n, mesh.vertices()[mesh.indices()[3 * t + k]].normal), 0.0f)
                << what << ": triangle " << t << " faces the wrong way";
    }
}

// For shapes that are convex around the origin: every triangle faces away from the centre.
void expectFacingOut(const Mesh& mesh, const std::string& what) {
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const auto& v = mesh.vertices();
        const auto& i = mesh.indices();
        const glm::vec3 centroid = (v[i[3 * t]].position + v[i[3 * t + 1]].position + v[i[3 * t + 2]].position) / 3.0f;
        const glm::vec3 n = triangleNormal(mesh, t);
        if (glm::length(n) < 1e-9f) continue;
        ASSERT_GT(glm::dot(n, centroid), 0.0f) << what << ": triangle " << t << " faces inwards";
    }
}

TEST(MeshTest, GeneratedShapesFaceOutwardsAndFitTheirSize) {
    struct Case {
        std::string name;
        Mesh mesh;
        glm::vec3 size;
        bool convex;
    };
    const Case cases[] = {
        {"box", Mesh::box({1, 2, 3}), {1, 2, 3}, true},
        {"slab", Mesh::slab({16, 1, 12}, 0.2f), {16, 1, 12}, true},
        {"cylinder", Mesh::cylinder(0.5f, 2.0f, 16), {1, 2, 1}, true},
        {"sphere", Mesh::sphere(1.5f, 10, 20), {3, 3, 3}, true},
        {"chain link", Mesh::chainLink(2.4f, 1.2f, 0.3f), {0.3f, 1.2f, 2.4f}, false},
    };
    for (const Case& c : cases) {
        expectConsistentNormals(c.mesh, c.name);
        if (c.convex) expectFacingOut(c.mesh, c.name);
        EXPECT_NEAR(glm::length(c.mesh.bounds().size() - c.size), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(c.mesh.bounds().center()), 0.0f, 1e-4f) << c.name;
        for (uint32_t index : c.mesh.indices()) ASSERT_LT(index, c.mesh.vertices().size()) << c.name;
    }
}

TEST(MeshTest, TheBoxHasOneQuadPerFaceAndACheaperShadowStandIn) {
    const Mesh box = Mesh::box();
    EXPECT_EQ(box.vertices().size(), 24u);
    EXPECT_EQ(box.triangleCount(), 12u);
    EXPECT_GT(box.faceEdges(), 0.0f);
    ASSERT_NE(box.shadowMesh(), nullptr);
    EXPECT_EQ(box.shadowMesh()->vertices().size(), 8u);
    EXPECT_EQ(box.shadowMesh()->triangleCount(), 12u);
    for (size_t t = 0; t < 12; ++t) {
        const auto& m = *box.shadowMesh();
        const glm::vec3 a = m.vertices()[m.indices()[3 * t]].position;
        EXPECT_GT(glm::dot(triangleNormal(m, t), a), 0.0f) << "stand-in triangle " << t;
    }
}

TEST(MeshTest, MergeAppliesEachPartsTransformToPositionsAndNormals) {
    const Mesh box = Mesh::box();
    const Mesh link = Mesh::chainLink(2.4f, 1.2f, 0.3f);
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), {5, 0, 0});
    const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), {0, 3, 0}), glm::radians(90.0f), {0, 1, 0});
    const glm::mat4 stretched = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, -4}), {4, 1, 1});
    const glm::mat4 mirrored = glm::scale(glm::translate(glm::mat4(1.0f), {0, -6, 0}), {-1, 1, 1});
    const Mesh merged = Mesh::merge({{&box, moved}, {&link, turned}, {&box, stretched}, {&box, mirrored}, {nullptr, moved}});

    EXPECT_EQ(merged.vertices().size(), 3 * box.vertices().size() + link.vertices().size());
    EXPECT_EQ(merged.triangleCount(), 3 * box.triangleCount() + link.triangleCount());
    expectConsistentNormals(merged, "merged");

    // The first part's vertices moved by (5, 0, 0), normals unchanged.
    for (size_t i = 0; i < box.vertices().size(); ++i) {
        EXPECT_EQ(merged.vertices()[i].position, box.vertices()[i].position + glm::vec3(5, 0, 0));
        EXPECT_EQ(merged.vertices()[i].normal, box.vertices()[i].normal);
    }
    // The link turned a quarter about y: its length now runs along x.
    const size_t linkStart = box.vertices().size();
    engine::Bounds linkBounds;
    for (size_t i = 0; i < link.vertices().size(); ++i) linkBounds.include(merged.vertices()[linkStart + i].position);
    EXPECT_NEAR(linkBounds.size().x, 2.4f, 1e-4f);
    EXPECT_NEAR(linkBounds.size().z, 0.3f, 1e-4f);
    EXPECT_NEAR(linkBounds.center().y, 3.0f, 1e-4f);
    // The stretched box's side faces keep normals along x, the others stay perpendicular.
    const size_t stretchedStart = linkStart + link.vertices().size();
    for (size_t i = 0; i < box.vertices().size(); ++i) {
        const auto& original = box.vertices()[i];
        const auto& v = merged.vertices()[stretchedStart + i];
        EXPECT_NEAR(glm::length(v.normal - original.normal), 0.0f, 1e-5f);
        EXPECT_NEAR(v.position.x, original.position.x * 4.0f, 1e-5f);
    }
    // Indices of later parts point at their own vertices.
    EXPECT_GE(merged.indices()[3 * box.triangleCount()], linkStart);
    // Whole: x from the stretched box's -2 to the moved box's 5.5, y from the mirrored box's -6.5.
    EXPECT_NEAR(merged.bounds().min.x, -2.0f, 1e-4f);
    EXPECT_NEAR(merged.bounds().max.x, 5.5f, 1e-4f);
    EXPECT_NEAR(merged.bounds().min.y, -6.5f, 1e-4f);
}

TEST(MeshTest, EveryChangeGetsAVersionNoOtherMeshHas) {
    Mesh a = Mesh::box();
    Mesh b = Mesh::box();
    EXPECT_NE(a.version(), b.version());
    const uint64_t before = a.version();
    a.setData(b.vertices(), b.indices());
    EXPECT_GT(a.version(), before);
    EXPECT_NE(a.version(), b.version());
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.bounds().empty());
}

TEST(MeshTest, BuiltinShapesAreSharedByName) {
    for (const char* name : {"box", "slab", "cylinder", "chainLink", "sphere"}) {
        auto mesh = Mesh::builtin(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh, Mesh::builtin(name)) << name;
        expectConsistentNormals(*mesh, name);
    }
    EXPECT_EQ(Mesh::builtin("teapot"), nullptr);
}

} // namespace
