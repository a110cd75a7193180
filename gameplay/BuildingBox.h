// BuildingBox: one voxel box of a building, on a node that also carries a Rigidbody, a
// BoxCollider and a MeshRenderer. A box stands still (kinematic, its collider a trigger on the
// StandingBox layer) until something with power touches it; it then breaks loose, gets a random
// push and falls under physics as a solid LooseBox. It knows its grid position (`key`) and its
// face neighbours (`linkedBoxes`), through which the level controller finds what still hangs on
// the ground. The three kinds (BuildingBrick, BuildingKey, BuildingDiamond) differ only in type
// and look; the level controller decides which kind stands where.
//
// Look: a standing box is drawn as a cell of the building's VoxelGridRenderer (`grid`), so the
// standing building costs only its exposed faces; a loose box is drawn by its own MeshRenderer,
// which the renderer instances with every other loose box. The box keeps both in step with its
// state and with its node being shown or hidden.
//
// Debris budget: when its body node carries a LooseBoxBudget, a broken box hands itself to it;
// the budget may hold the physical release back for a few steps (a collapse loosens thousands of
// boxes at once) and freezes loose boxes that have settled. Either way the box counts as loose
// from the moment it broke.
//
// States (`isStanding`, `isLoose`; a recycled box is a standing box whose node is hidden):
//   standing  kinematic   trigger  StandingBox  drawn by the grid
//   loose     dynamic     solid    LooseBox     drawn by its renderer (frozen once settled:
//                                               kinematic, still loose)
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/EventTypeName.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "gameplay/LinkedBoxList.h"

class BoxMap;
class BuildingLinks;
class LooseBoxBudget;

class BuildingBox : public engine::Component {
public:
    // Palette indices of the building's grid: bricks, key boxes, diamond boxes.
    static constexpr uint8_t GRID_BRICK = 0;
    static constexpr uint8_t GRID_KEY = 1;
    static constexpr uint8_t GRID_DIAMOND = 2;

    BuildingBox() = default;
    // A copy is a fresh box of the same template: scene settings and look, no level state.
    BuildingBox(const BuildingBox& other);

    // The ground particle effect of the box template; nothing in the game plays it.
    engine::Handle<engine::ParticleSystem> grainGround;
    // Grid position (voxel coordinates of the model); the box's identity in the maps of the level.
    glm::vec3 key{0.0f};
    // Power it costs to break this box; the level's hit points per box, set at each reset.
    double definePower = 1.0;
    // Range of the push when the box breaks: x and z uniform in [-x, x] and [-z, z], y as given.
    glm::vec3 breakForce{0.0f};
    // The face neighbours still attached; rebuilt at each level reset. Not owned (see BoxMap.h).
    LinkedBoxList linkedBoxes;
    // Entries into a recycle volume that did not recycle the box.
    int32_t recycleCounter = 0;
    // The grid that draws the standing building; set on the template in the scene.
    engine::Handle<engine::VoxelGridRenderer> grid;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Breaks the box with its own strength: breakBox(definePower).
    bool breakBox();
    // Tries to break the box with the power pool value, which is lowered in place: by the box's
    // strength when the pool is larger (the strength drops to 0), to 0 otherwise (the box still
    // breaks). False, with nothing changed or dispatched, when the box is not standing or value
    // is not above 0. Dispatches "BOX_BROKEN" with the box before the pool is touched.
    bool breakBox(double& value);
    // Back to standing: upright, trigger, kinematic, recycleCounter 0. Position and visibility are
    // the caller's business.
    void resetBox();
    // Adds this box and every box reachable through linkedBoxes to linked, depth first in list
    // order (pre-order), with an explicit stack: one connected group can hold tens of thousands.
    void pickLinkedBoxes(BoxMap& linked);
    // The compact copy of the building's links this box is part of, and its slot there (set by
    // the level controller at each build, cleared when the box leaves the building). A break
    // detaches the slot there as well as from the neighbours' lists.
    void setLinkSlot(BuildingLinks* links, uint32_t slot) {
        _links = links;
        _linkSlot = slot;
    }
    BuildingLinks* links() const { return _links; }
    uint32_t linkSlot() const { return _linkSlot; }

    bool isStanding() const { return _state == State::Standing; }
    bool isLoose() const { return _state == State::Loose; }
    // Loose and moving under physics or frozen; false while the budget still holds it back.
    bool isReleased() const { return _state == State::Loose && _released; }
    bool isFrozen() const { return _frozen; }

    // The kind's palette index in the grid.
    virtual uint8_t gridMaterial() const { return GRID_BRICK; }
    // A BuildingKey: breaking it gives the player a key.
    virtual bool isKeyBox() const { return false; }
    // Gives the box its cell of the grid (its key, rounded) for this building. The grid must not
    // hold that cell for another box (the build clears it first). The cell enters the grid when
    // the box is first shown: a building is placed hidden and revealed later, and a cell that
    // is entered only then costs the grid nothing in between.
    void placeCell();
    // Lets go of the box's cell without touching the grid, for a build that clears the grid.
    void dropCell();
    // The material of the box template, which the box wears unless a level material replaces it.
    const std::shared_ptr<const engine::Material>& ownMaterial() const { return _ownMaterial; }
    // The material its renderer draws the loose box with.
    void setMaterial(std::shared_ptr<const engine::Material> material);

    engine::Rigidbody* rigidbody() const { return boxRigid.get(); }
    engine::BoxCollider* collider() const { return boxCollider.get(); }
    engine::MeshRenderer* renderer() const { return _renderer.get(); }

    // --- for LooseBoxBudget -------------------------------------------------------------
    // Which list of the budget the box is in; the budget's ticket tells its entry from stale ones.
    enum class BudgetList : uint8_t { None, Pending, Active, Frozen };
    // Turns a broken box into a moving one: solid, dynamic, pushed.
    void release();
    // Stops a settled loose box where it lies: kinematic, still solid and loose.
    void freeze();
    // The steady grey shade of the box standing at a grid position (drawn in the standing mesh).
    static glm::u8vec4 shadeAt(const glm::ivec3& cell);

private:
    friend class LooseBoxBudget;
    enum class State : uint8_t { Standing, Loose };

    // Puts the renderer and the grid cell in line with the state; shown: the node is active.
    void syncLook(bool shown);
    glm::u8vec4 cellColor() const;

    engine::Handle<engine::Rigidbody> boxRigid;
    engine::Handle<engine::BoxCollider> boxCollider;
    engine::Handle<engine::MeshRenderer> _renderer;
    engine::Handle<LooseBoxBudget> _budget;
    std::shared_ptr<const engine::Material> _ownMaterial;
    State _state = State::Standing;
    bool _released = false;
    bool _frozen = false;
    // A cell is assigned (placeCell), and it has been entered into the grid since.
    bool _hasCell = false;
    bool _cellInGrid = false;
    // Whether syncLook last switched the renderer on (1) or off (0); -1 before it first did.
    int8_t _rendererOn = -1;
    glm::ivec3 _cell{0};
    BuildingLinks* _links = nullptr;
    uint32_t _linkSlot = 0;
    BudgetList _budgetList = BudgetList::None;
    uint32_t _budgetTicket = 0;
};

template <>
struct EventTypeName<BuildingBox> {
    static constexpr const char* value = "BuildingBox";
};

// An ordinary box; takes the level's material.
class BuildingBrick final : public BuildingBox {};

// Breaking it gives the player the level's key.
class BuildingKey final : public BuildingBox {
public:
    uint8_t gridMaterial() const override { return GRID_KEY; }
    bool isKeyBox() const override { return true; }
};

// The box of diamond levels.
class BuildingDiamond final : public BuildingBox {
public:
    uint8_t gridMaterial() const override { return GRID_DIAMOND; }
};
