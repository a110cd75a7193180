/*
 * Plays one strike on the level scene by driving engine frames itself, and reports what happened.
 * It listens on the event bus, restarts the level, runs frames until the building is shown,
 * strikes, then runs frames until a deciding event is heard. Handlers write straight into the
 * local report, so every return after they are registered goes through the lambda that removes
 * them.
 */
#include "gameplay/LevelProbe.h"

#include <algorithm>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "gameplay/LevelSceneBuilder.h"
#include "gameplay/SceneLevel.h"

namespace {

constexpr const char* WATCHED[] = {
    GameEvent::HAMMER_STSRT, GameEvent::HAMMER_MISS,    GameEvent::HAMMER_BALANCE_MISS, GameEvent::HAMMER_BALANCE,
    GameEvent::HAMMER_END,   GameEvent::LEVEL_CONTINUE, GameEvent::LEVEL_FINISH,
};

// The other watched events are recorded but do not stop the run.
bool decides(const std::string& event) {
    return event == GameEvent::LEVEL_CONTINUE || event == GameEvent::LEVEL_FINISH || event == GameEvent::HAMMER_BALANCE_MISS;
}

} // namespace

LevelProbe::Report LevelProbe::strike(engine::Engine& engine, std::optional<glm::vec2> screenPoint, int maxFrames) {
    Report report;
    if (!MrData::GetInstance()->isDataLoaded) {
        report.error = "the game data is not loaded";
        return report;
    }
    if (!engine.world().hasScene(LevelSceneBuilder::NAME)) LevelSceneBuilder::install(engine);
    engine.world().loadSceneNow(LevelSceneBuilder::NAME);
    SceneLevel* level = SceneLevel::PeekInstance();
    if (!level) {
        report.error = "the level scene has no SceneLevel";
        return report;
    }
    // The frames run below can destroy the scene, so the level is checked through this handle
    // after them.
    engine::Handle<SceneLevel> alive(level);

    MrEvent* bus = MrEvent::GetInstance();
    // Registered under this report's address; removed again before returning.
    std::vector<EventHandler<>> handlers;
    float strikeTime = 0;
    for (size_t i = 0; i < std::size(WATCHED); ++i) {
        std::string name = WATCHED[i];
        handlers.emplace_back(&report, static_cast<int>(i), [&report, &strikeTime, name] {
            report.events.push_back(name);
            report.eventTimes.push_back(engine::Time::time() - strikeTime);
        });
        bus->on(name, handlers.back());
    }
    // The handlers refer to locals of this function and must be off the bus before it returns.
    auto finish = [&] {
        for (size_t i = 0; i < handlers.size(); ++i) bus->off(WATCHED[i], handlers[i]);
        return report;
    };

    bus->dispatch(GameEvent::LEVEL_RESTART);
    // maxFrames bounds this wait and the swing separately, so a limit of 3600 allows up to 7200
    // frames in all.
    for (int i = 0; i < maxFrames && alive && !(alive->isModelShown() && !alive->isLookAniming); ++i) engine.frame();
    if (!alive || !alive->isModelShown()) {
        report.error = "the building was never revealed";
        return finish();
    }
    // Drops whatever the restart raised, so that only events of the swing count as deciding it.
    report.events.clear();
    report.eventTimes.clear();

    glm::vec2 point(0.0f);
    if (screenPoint) {
        point = *screenPoint;
    } else if (engine::Camera* camera = level->mainCamera.get(); camera && level->tranBuildingBody) {
        const glm::vec3 p = camera->worldToScreenPoint(level->tranBuildingBody->position());
        point = glm::vec2(p.x, p.y);
    }
    report.screenPoint = point;
    report.boxesBefore = level->currBoxCount();
    report.swingsBefore = level->currHammerCount;

    // Taken before the strike because the handlers subtract it: an event raised within the call
    // itself gets time 0.
    strikeTime = engine::Time::time();
    level->breakBuilding(point);
    int frames = 0;
    // Looks through the recorded events afresh each time, so a decision made during the strike
    // call ends the loop with 0 frames.
    auto decided = [&] { return std::any_of(report.events.begin(), report.events.end(), decides); };
    while (frames < maxFrames && alive && !decided()) {
        engine.frame();
        ++frames;
    }
    report.frames = frames;
    if (!alive) {
        report.error = "the level scene went away during the swing";
        return finish();
    }
    report.boxesAfter = alive->currBoxCount();
    report.swingsAfter = alive->currHammerCount;
    if (!decided()) report.error = "the swing was not decided within " + std::to_string(maxFrames) + " frames";
    return finish();
}
