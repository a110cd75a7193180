// The scene's side of drawing: what SceneDrawBinding hands the Renderer from the scene's
// components each frame (headless: the list is filled the same way without GL), and that it
// hands on nothing without a camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneDrawBinding.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using namespace engine;

// The fixture runs a real binding over the components of a test world and reads back the DrawList
// it fills, so what would be drawn can be checked as plain data. Each test builds nodes, adds a
// camera once it wants output, calls submitted() and compares the items with the components they
// came from. Meshes, materials and particles are compared by address, so the assets and components
// have to stay alive while a list is being examined.
class SceneDrawBindingTest : public testing_support::TestEngine {
protected:
    // Every call starts from a new binding and an empty list, so items never pile up between calls
    // and a second call shows the effect of whatever changed in the scene since the first.
    DrawList submitted() {
        DrawList list;
        SceneDrawBinding().submit(list);
        return list;
    }

    // Each call makes another node at the same spot. A test that needs to tell two cameras apart
    // has to move one of them afterwards.
    Camera* addCamera() {
        Node* eye = engine.world().createNode("camera");
        eye->setPosition({1, 6, -14});
        eye->lookAt({0, 0.5f, 0});
        return eye->addComponent<Camera>();
    }

    // The items that draw mesh, in the order submitted.
    static std::vector<const MeshDraw*> drawing(const DrawList& list, const Mesh* mesh) {
        // The pointers lead into list.meshes, so the list must outlive them. Passing a temporary
        // works only if the result is used up within the same expression.
        std::vector<const MeshDraw*> found;
        for (const MeshDraw& item : list.meshes)
            if (item.mesh == mesh) found.push_back(&item);
        return found;
    }
};

TEST_F(SceneDrawBindingTest, MeshRenderersAreSubmittedWithTheirPlaceTintAndShadowWhenShown) {
    // The built-in box is copied three times because drawing() finds items by mesh address.
    // Sharing one mesh would make the lit item, its shadow and the flat item impossible to tell
    // apart. This copy is not const, as it still has to be given its shadow mesh.
    auto box = std::make_shared<Mesh>(*Mesh::builtin("box"));
    auto stand = std::make_shared<const Mesh>(*Mesh::builtin("box"));
    box->setShadowMesh(stand);
    auto red = Material::colored({1, 0, 0, 1});
    auto plain = std::make_shared<const Mesh>(*Mesh::builtin("box"));

    Node* lit = engine.world().createNode("lit");
    lit->setPosition({2, 1, 0});
    lit->setLocalScale({2, 2, 2});
    auto* litRenderer = lit->addComponent<MeshRenderer>(box, red);
    litRenderer->setTint({0.5f, 0.5f, 0.5f, 1});
    Node* flat = engine.world().createNode("flat");
    flat->addComponent<MeshRenderer>(plain, nullptr)->setCastShadows(false);
    Node* hidden = engine.world().createNode("hidden");
    hidden->addComponent<MeshRenderer>(plain, red);
    // This node shares its mesh with the flat one, so if it were submitted by mistake, the search
    // for plain would find two items instead of one.
    hidden->setActive(false);
    engine.world().createNode("empty")->addComponent<MeshRenderer>(std::make_shared<const Mesh>(), red);

    EXPECT_TRUE(submitted().meshes.empty()) << "without a camera nothing is drawn, so nothing is submitted";
    EXPECT_FALSE(submitted().hasCamera);

    addCamera();
    // The list is kept in a variable because litItems and flatItems point into it until the end of
    // the test.
    const DrawList list = submitted();
    ASSERT_TRUE(list.hasCamera);
    EXPECT_EQ(list.meshes.size(), 2u) << "neither the hidden renderer nor the empty mesh";
    const auto litItems = drawing(list, box.get());
    ASSERT_EQ(litItems.size(), 1u);
    const MeshDraw& item = *litItems.front();
    EXPECT_EQ(item.material, red.get());
    EXPECT_EQ(item.shadow, stand.get()) << "the mesh's stand-in goes into the shadow map";
    EXPECT_EQ(item.model, lit->worldMatrix());
    EXPECT_EQ(item.tint, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    // The bounds are the mesh's own, before the node's transform. The node is scaled by 2 and
    // moved to (2, 1, 0), yet the item carries the unscaled box, with the placement only in model.
    EXPECT_EQ(item.bounds.min, box->bounds().min);
    EXPECT_EQ(item.bounds.max, box->bounds().max);
    const auto flatItems = drawing(list, plain.get());
    ASSERT_EQ(flatItems.size(), 1u);
    EXPECT_EQ(flatItems.front()->material, nullptr) << "the renderer picks the neutral grey";
    EXPECT_EQ(flatItems.front()->shadow, nullptr) << "it casts no shadow";

    // This switches off the component alone, while the hidden node above was switched off as a
    // whole. Either one must keep the mesh out of the list.
    litRenderer->setEnabled(false);
    EXPECT_TRUE(drawing(submitted(), box.get()).empty()) << "a disabled renderer is not drawn";
}

TEST_F(SceneDrawBindingTest, AGridIsRebuiltAndSubmittedAsItsChunkMeshesAndTheirShadowStandIns) {
    Node* building = engine.world().createNode("building");
    building->setPosition({0, 0.5f, 0});
    auto* grid = building->addComponent<VoxelGridRenderer>();
    auto stone = Material::colored({0.7f, 0.7f, 0.7f, 1});
    grid->setMaterial(0, stone);
    // A row of 20 cells is long enough to cross a chunk border, giving at least two chunks. The
    // extra cell with material 1 sits on the first of them, and since meshes are split by material
    // as well, at least three lit meshes result.
    for (int x = 0; x < 20; ++x) grid->setCell({x, 0, 0});
    grid->setCell({0, 1, 0}, 1);

    // The list is thrown away here; the call is made only to see whether it moves the rebuild
    // counter.
    submitted();
    EXPECT_EQ(grid->chunkRebuilds(), 0u) << "a frame without a camera draws nothing and rebuilds nothing";

    addCamera();
    DrawList list = submitted();
    EXPECT_GT(grid->chunkRebuilds(), 0u) << "the changed chunks are rebuilt before they are submitted";
    size_t lit = 0, shadows = 0;
    for (const MeshDraw& item : list.meshes) {
        EXPECT_EQ(item.model, building->worldMatrix());
        // An item of the grid is either lit, with a mesh and no shadow, or shadow only, with a
        // null mesh. The null mesh is what tells the two apart.
        if (item.mesh) {
            ++lit;
            const auto part = std::find_if(grid->meshes().begin(), grid->meshes().end(),
                                           [&](const auto& m) { return m.mesh.get() == item.mesh; });
            ASSERT_NE(part, grid->meshes().end());
            EXPECT_EQ(item.material, grid->material(part->material).get());
            EXPECT_EQ(item.shadow, nullptr) << "the lit meshes cast through the stand-ins";
        } else {
            ++shadows;
            ASSERT_NE(item.shadow, nullptr);
            EXPECT_EQ(item.bounds.max, item.shadow->bounds().max);
        }
    }
    EXPECT_EQ(lit, grid->meshes().size());
    EXPECT_EQ(shadows, grid->shadowMeshes().size());
    EXPECT_GE(lit, 3u) << "two chunks, and a second material in one of them";

    grid->setCastShadows(false);
    list = submitted();
    EXPECT_TRUE(std::all_of(list.meshes.begin(), list.meshes.end(), [](const MeshDraw& item) { return item.mesh; }));
}

TEST_F(SceneDrawBindingTest, EffectsAreSubmittedOnlyWhenThereIsSomethingToSee) {
    addCamera();
    Node* smoke = engine.world().createNode("smoke");
    smoke->setPosition({0, 2, 0});
    auto* puffs = smoke->addComponent<ParticleSystem>();
    engine.world().createNode("idle")->addComponent<ParticleSystem>();
    // No time passes between emitting and submitting, so exactly these five particles are alive
    // when the count is read.
    puffs->emit(5);

    Node* title = engine.world().createNode("title");
    title->setPosition({0, 4, 0});
    title->setLocalScale({2, 2, 2});
    auto* label = title->addComponent<TextLabel3D>("-12");
    label->depthTest = false;
    engine.world().createNode("blank")->addComponent<TextLabel3D>();
    engine.world().createNode("faded")->addComponent<TextLabel3D>("gone")->color.a = 0.0f;

    Node* marker = engine.world().createNode("marker");
    // The negative x shows that the sign is dropped: (-3, 2) has to arrive as (3, 2).
    marker->setLocalScale({-3, 2, 1});
    auto* sprite = marker->addComponent<SpriteRenderer>();
    auto image = std::make_shared<ImageAsset>();
    image->width = 4;
    image->height = 2;
    // Four values for each of the 4 by 2 pixels, 32 in all.
    image->pixels.assign(4 * 2 * 4, 255);
    sprite->setImage(image);
    sprite->billboard = true;
    sprite->size = {1.5f, 0.5f};
    engine.world().createNode("nothing")->addComponent<SpriteRenderer>();

    const DrawList list = submitted();
    ASSERT_EQ(list.particles.size(), 1u) << "an effect with no particle alive shows nothing";
    EXPECT_EQ(list.particles[0].count, 5u);
    // The list borrows the system's own particle storage instead of copying it, so it holds good
    // only until the particles next change.
    EXPECT_EQ(list.particles[0].particles, puffs->particles().data());
    EXPECT_EQ(list.particles[0].settings, &puffs->settings());
    EXPECT_EQ(list.particles[0].model, smoke->worldMatrix());

    ASSERT_EQ(list.labels.size(), 1u) << "neither the empty text nor the transparent one";
    EXPECT_EQ(list.labels[0].position, title->position());
    EXPECT_EQ(list.labels[0].size, label->worldSize());
    EXPECT_EQ(list.labels[0].material, label->material().get());
    EXPECT_FALSE(list.labels[0].depthTest);

    ASSERT_EQ(list.sprites.size(), 1u) << "a sprite without a picture shows nothing";
    const SpriteDraw& drawn = list.sprites[0];
    EXPECT_EQ(drawn.material, sprite->material().get());
    EXPECT_EQ(drawn.imageSize, glm::ivec2(4, 2));
    EXPECT_EQ(drawn.scale, glm::vec2(3, 2)) << "a billboard takes the node's scale, unsigned";
    EXPECT_EQ(drawn.size, glm::vec2(1.5f, 0.5f));
    EXPECT_TRUE(drawn.billboard);
}

TEST_F(SceneDrawBindingTest, TheViewIsTheMainCamerasAsDrawnShakeIncludedAndItsPlacementWithout) {
    Camera* other = addCamera();
    Camera* camera = addCamera();
    camera->setMain(true);
    // Both cameras start at (1, 6, -14), so the main one is moved to make its position
    // distinguishable from the other's.
    camera->node()->setPosition({3, 5, -9});
    camera->node()->lookAt({0, 1, 0});
    // Without a shake the drawn view and the placement could be equal, and the check that they
    // differ would prove nothing.
    camera->setShake({2, -1, 0.5f});
    camera->setClipPlanes(0.5f, 300.0f);
    camera->setBackground(Camera::Background::Color);
    camera->backgroundColor = {0.1f, 0.2f, 0.3f};

    const DrawList list = submitted();
    ASSERT_TRUE(list.hasCamera);
    const CameraView& view = list.camera;
    EXPECT_EQ(view.position, camera->node()->position()) << "the main camera, not the first one enabled";
    EXPECT_NE(view.position, other->node()->position());
    EXPECT_EQ(view.view, camera->drawViewMatrix());
    EXPECT_NE(view.view, view.placement) << "the shake turns only the picture";
    EXPECT_EQ(view.placement, camera->viewMatrix());
    EXPECT_EQ(view.projection, camera->projectionMatrix());
    EXPECT_EQ(view.forward, camera->node()->forward());
    EXPECT_EQ(view.nearClip, 0.5f);
    EXPECT_EQ(view.farClip, 300.0f);
    // The camera's own background setting is carried over into a separate enum of the view, so the
    // two have to be kept in step.
    EXPECT_EQ(view.background, CameraBackground::Color);
    EXPECT_EQ(view.backgroundColor, glm::vec3(0.1f, 0.2f, 0.3f));
    // The points differ in all three components, and the results are compared exactly, without a
    // tolerance, so the view has to arrive at the very same values as the camera.
    for (const glm::vec3& screen : {glm::vec3(0, 0, 1), glm::vec3(540, 960, 40), glm::vec3(100, 700, 0.5f)})
        EXPECT_EQ(view.screenToWorldPoint(screen), camera->screenToWorldPoint(screen))
            << "the view converts screen points as the camera does";
}

} // namespace
