// LevelFixture: a headless engine with the level scene's services (store, resources, silent
// audio, headless renderer, physics, input, a recording host), a resources folder holding the shipped
// sounds, effects, materials and hammer models plus the level configuration and model records
// the test writes, and helpers to load the level scene, restart a level and record events.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/LevelMapExtension.h"
#include "data/MrDataTestFixture.h"
#include "engine/app/Input.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/HammerHead.h"
#include "gameplay/LevelSceneBuilder.h"
#include "gameplay/SceneLevel.h"

namespace testing_support {

// A model record: positions flattened, then the size.
inline std::string modelRecord(const std::vector<glm::vec3>& positions, const glm::vec3& size) {
    std::string blocks;
    for (const glm::vec3& p : positions) {
        for (int i = 0; i < 3; ++i) {
            if (!blocks.empty()) blocks += ", ";
            blocks += std::to_string(static_cast<int>(p[i]));
        }
    }
    return "{\"Blocks\": [" + blocks + "], \"Size\": {\"x\": " + std::to_string(size.x) +
           ", \"y\": " + std::to_string(size.y) + ", \"z\": " + std::to_string(size.z) + "}}";
}

// Every voxel of a w × h × d block.
inline std::vector<glm::vec3> solidBlock(int w, int h, int d) {
    std::vector<glm::vec3> p;
    for (int y = 0; y < h; ++y)
        for (int z = 0; z < d; ++z)
            for (int x = 0; x < w; ++x) p.emplace_back(x, y, z);
    return p;
}

// Records the gameplay events with the frame and game time they came at.
class EventRecorder {
public:
    struct Entry {
        std::string name;
        int64_t frame;
        float time;
    };

    EventRecorder() {
        for (const char* name : NAMES) {
            std::string n = name;
            _handlers.emplace_back(this, static_cast<int>(_handlers.size()), [this, n] {
                entries.push_back({n, engine::Time::frameCount(), engine::Time::time()});
            });
            MrEvent::GetInstance()->on(n, _handlers.back());
        }
    }
    ~EventRecorder() {
        if (MrEvent* bus = MrEvent::PeekInstance())
            for (size_t i = 0; i < _handlers.size(); ++i) bus->off(NAMES[i], _handlers[i]);
    }
    EventRecorder(const EventRecorder&) = delete;

    int count(const std::string& name) const {
        int n = 0;
        for (const Entry& e : entries) n += e.name == name;
        return n;
    }
    const Entry* first(const std::string& name) const {
        for (const Entry& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.name);
        return out;
    }

    std::vector<Entry> entries;

private:
    static constexpr const char* NAMES[] = {
        GameEvent::HAMMER_STSRT,   GameEvent::HAMMER_MISS, GameEvent::HAMMER_BALANCE_MISS,
        GameEvent::HAMMER_BALANCE, GameEvent::HAMMER_END,  GameEvent::LEVEL_CONTINUE,
        GameEvent::LEVEL_FINISH,   GameEvent::KEY_CHANGE,  GameEvent::LEVEL_RESTART,
    };
    std::vector<EventHandler<>> _handlers;
};

class LevelFixture : public MrDataTestFixture {
protected:
    struct LevelSpec {
        int32_t type = TYPE_DEFAULT;
        std::string model = "m";
        double hp = 100;
        int32_t hammerCount = 3;
        int32_t minCount = 1;
        int32_t hammerSize = 2;
        int32_t hammerPower = 0;
        std::vector<std::string> materials;
    };

    // start false: a deriving fixture adds to the resources and the setup, then calls startLevel.
    explicit LevelFixture(bool start = true) : MrDataTestFixture(true, false) {
        copyShipped("audio/sound");
        copyShipped("fx");
        copyShipped("material");
        copyShipped("model/hammer");
        if (start) startLevel(levelSetup());
    }

    // What a level needs over the game data: silent audio, input, physics and the (headless) renderer.
    engine::EngineSetup levelSetup() const {
        engine::EngineSetup setup = dataSetup();
        setup.audio = engine::AudioDeviceConfig{};
        setup.input = true;
        setup.physics = true;
        setup.render = engine::RenderOptions{};
        return setup;
    }

    // Starts the engine with setup and registers the level scene.
    void startLevel(const engine::EngineSetup& setup) {
        startEngine(setup);
        LevelSceneBuilder::install(engine);
    }

    // Copies a folder of the shipped resources into the test's resources.
    void copyShipped(const std::string& folder) {
        const char* source = std::getenv("VH_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "VH_SOURCE_DIR names the source tree";
        const std::filesystem::path from = std::filesystem::path(source) / "resources" / folder;
        const std::filesystem::path to = resourcesFolder.path() / folder;
        std::filesystem::create_directories(to);
        std::filesystem::copy(from, to,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    void writeModelRecord(const std::string& name, const std::vector<glm::vec3>& positions, const glm::vec3& size) {
        resourcesFolder.write("data/model/" + name + ".json", modelRecord(positions, size));
    }
    void writeModelText(const std::string& name, const std::string& text) {
        resourcesFolder.write("data/model/" + name + ".json", text);
    }

    // The configuration: the levels given, one grade of each upgrade (power powerValue, size
    // sizeValue) and two of the shipped skins (0 classic, 1 lava).
    LevelMap content(const std::vector<LevelSpec>& levels, double powerValue = 100, float sizeValue = 1.0f) {
        return content(levels, powerValue, std::vector<float>{sizeValue});
    }
    // The same with one size grade per value.
    LevelMap content(const std::vector<LevelSpec>& levels, double powerValue, const std::vector<float>& sizeValues) {
        LevelMap map;
        int number = 1;
        for (const LevelSpec& spec : levels) {
            ProtoLevel* level = map.add_levels();
            level->set_level(number++);
            level->set_levelcount(1);
            level->set_type(spec.type);
            level->set_modelname(spec.model);
            level->set_modelhp(spec.hp);
            level->set_hammercount(spec.hammerCount);
            level->set_mincount(spec.minCount);
            level->set_hammersize(spec.hammerSize);
            level->set_hammerpower(spec.hammerPower);
            for (const std::string& m : spec.materials) level->add_modelmats(m);
        }
        map.add_hammerpowers()->set_value(powerValue);
        for (float v : sizeValues) map.add_hammersizes()->set_value(v);
        map.add_hammergolds()->set_value(10);
        ProtoHammerSkin* skin = map.add_hammerskins();
        skin->set_skinid(0);
        skin->set_skinmodel("classic");
        skin->set_skinicon("classic");
        ProtoHammerSkin* second = map.add_hammerskins();
        second->set_skinid(1);
        second->set_skinmodel("lava");
        second->set_skinicon("lava");
        map.add_hammerskincosts()->set_diamondcost(50);
        return map;
    }

    // Writes the configuration, loads the game data and the level scene.
    void start(const LevelMap& map) {
        writeLevelMap(map);
        MrData* data = load();
        ASSERT_TRUE(data->isDataLoaded) << data->loadError();
        world().loadSceneNow(LevelSceneBuilder::NAME);
        level = SceneLevel::PeekInstance();
        ASSERT_NE(level, nullptr);
        hammer = level->hammerHead.get();
        ASSERT_NE(hammer, nullptr);
    }

    // "LEVEL_RESTART", then frames until the building has been revealed and the camera settled.
    void restart() {
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
        framesUntil([&] { return level->isModelShown() && !level->isLookAniming; });
    }

    // The box standing on grid position p, or nullptr.
    BuildingBox* boxAt(const glm::vec3& p) const { return level->cachedBoxMap.get(p); }

    // The screen point of a world point.
    glm::vec2 screenOf(const glm::vec3& world) const {
        const glm::vec3 s = level->mainCamera->worldToScreenPoint(world);
        return {s.x, s.y};
    }

    // Every box under the body, shown or not.
    std::vector<BuildingBox*> allBoxes() const {
        return level->tranBuildingBody->getComponentsInChildren<BuildingBox>(true);
    }

    // Runs frames until done() holds or limit frames have passed; true when it held.
    template <class F>
    bool runUntil(F done, int limit = 60 * 30) {
        return TestEngine::runUntil(done, limit);
    }

    SceneLevel* level = nullptr;
    HammerHead* hammer = nullptr;
};

} // namespace testing_support
