#include "app/LevelSolver.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>

#include "app/CommandLine.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/HammerHead.h"
#include "gameplay/LevelSceneBuilder.h"
#include "gameplay/SceneLevel.h"

namespace {

namespace fs = std::filesystem;

// Frames a step may take before the play is declared stuck: a minute of game time, half of that
// for a swing (the hammer's rules end one within seconds).
constexpr int MAX_WAIT_FRAMES = 60 * 60;
constexpr int MAX_SWING_FRAMES = 30 * 60;
// Aim points closer than this on the screen strike the same boxes; one of them is enough.
constexpr float SAME_AIM_PIXELS = 4.0f;

// A store of its own for each play: a key box taken in one play must not be missing in the next.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "vh-solve-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!_path.empty()) fs::remove_all(_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The aim points worth trying: per column of the building (grid x), the standing box nearest the
// camera at the column's foot and the one halfway up, as screen points; evenly spread over the
// columns when there are more than `tries`.
std::vector<glm::vec2> aimCandidates(const SceneLevel& level, int tries) {
    std::map<int, std::vector<glm::vec3>> columns;
    level.cachedBoxMap.forEach([&](const glm::vec3& key, BuildingBox*) { columns[static_cast<int>(key.x)].push_back(key); });
    std::vector<std::vector<glm::vec3>> perColumn;
    for (auto& [x, keys] : columns) {
        std::vector<glm::vec3> picks;
        float low = keys.front().y, high = keys.front().y;
        for (const glm::vec3& k : keys) {
            low = std::min(low, k.y);
            high = std::max(high, k.y);
        }
        for (float wanted : {low, std::floor((low + high) * 0.5f)}) {
            const glm::vec3* best = nullptr;
            for (const glm::vec3& k : keys)
                if (!best || std::abs(k.y - wanted) < std::abs(best->y - wanted) ||
                    (std::abs(k.y - wanted) == std::abs(best->y - wanted) && k.z < best->z))
                    best = &k;
            if (best && (picks.empty() || picks.back() != *best)) picks.push_back(*best);
        }
        perColumn.push_back(std::move(picks));
    }
    std::vector<glm::vec3> keys;
    // First the aim a patient player takes (and the autoplay bot): the strip as wide as the head
    // holding the most standing boxes, at its lowest box nearest the camera. A cut at the ground
    // brings down what stands above it, which the most boxes broken by one swing can miss.
    {
        const HammerHead* head = level.hammerHead.get();
        const int width = std::max(1, static_cast<int>(std::lround(head ? head->node()->localScale().x : 1.0f)));
        int bestX = 0;
        size_t bestCount = 0;
        for (const auto& [x, column] : columns) {
            size_t strip = 0;
            for (int i = 0; i < width; ++i)
                if (auto it = columns.find(x + i); it != columns.end()) strip += it->second.size();
            if (strip > bestCount) {
                bestCount = strip;
                bestX = x;
            }
        }
        const glm::vec3* foot = nullptr;
        for (int i = 0; i < width; ++i)
            if (auto it = columns.find(bestX + i); it != columns.end())
                for (const glm::vec3& k : it->second)
                    if (!foot || k.y < foot->y || (k.y == foot->y && k.z < foot->z)) foot = &k;
        if (foot) keys.push_back(*foot);
    }
    const size_t wantedColumns = std::max<size_t>(1, static_cast<size_t>(std::max(1, tries)) / 2);
    if (perColumn.size() <= wantedColumns) {
        for (const auto& picks : perColumn) keys.insert(keys.end(), picks.begin(), picks.end());
    } else {
        for (size_t i = 0; i < wantedColumns; ++i) {
            const size_t c = wantedColumns == 1 ? perColumn.size() / 2 : i * (perColumn.size() - 1) / (wantedColumns - 1);
            keys.insert(keys.end(), perColumn[c].begin(), perColumn[c].end());
        }
    }
    std::vector<glm::vec2> points;
    const engine::Camera* camera = level.mainCamera.get();
    if (!camera) return points;
    for (const glm::vec3& key : keys) {
        const BuildingBox* box = level.cachedBoxMap.get(key);
        if (!box) continue;
        const glm::vec3 s = camera->worldToScreenPoint(box->node()->position());
        const glm::vec2 p(std::round(s.x), std::round(s.y));
        const bool seen = std::any_of(points.begin(), points.end(),
                                      [&](const glm::vec2& q) { return glm::distance(p, q) < SAME_AIM_PIXELS; });
        if (!seen) points.push_back(p);
        if (static_cast<int>(points.size()) >= tries) break;
    }
    return points;
}

} // namespace

LevelSolver::Replay LevelSolver::replay(const Options& options, const std::vector<glm::vec2>& aims, bool wantCandidates,
                                        bool rollOut) {
    Replay out;
    ScratchFolder store;
    if (store.path().empty()) {
        out.error = "no temporary folder for the play's store";
        return out;
    }
    // The load without a host logs the upgrade switches it cannot ask about; not the solver's news.
    engine::LogCapture log;
    engine::EngineConfig config;
    config.headless = true;
    config.seed = options.seed;
    engine::Engine engine(config);
    // The level alone: no texts, messages, input or UI.
    engine::EngineSetup setup{
        .resources = options.resources, .dataFolder = store.path(), .messages = false, .input = false, .ui = std::nullopt};
    setup.render->virtualScreenWidth = options.screenWidth;
    setup.render->virtualScreenHeight = options.screenHeight;
    if (!engine::addStandardSystems(engine, setup).ok) {
        out.error = "no store for the play";
        return out;
    }
    LevelSceneBuilder::install(engine);

    MrData* data = MrData::GetInstance();
    engine::RoutineHandle loading = data->loadData();
    for (int i = 0; i < MAX_WAIT_FRAMES && !loading.isDone(); ++i) engine.frame();
    if (!data->isDataLoaded) {
        out.error = "the game data did not load: " + data->loadError();
        return out;
    }
    const auto& levels = data->levelInfoList();
    const auto found = std::find_if(levels.begin(), levels.end(),
                                    [&](const ProtoLevel* l) { return l->level() == options.level; });
    if (found == levels.end()) {
        out.error = "there is no level " + std::to_string(options.level);
        return out;
    }
    data->setCurrLevelIndex(static_cast<int32_t>(found - levels.begin()));
    const HammerTrack tracks[] = {HammerTrack::Power, HammerTrack::Size, HammerTrack::Gold};
    for (int t = 0; t < 3; ++t) {
        if (options.grades[t] < 0 || options.grades[t] >= data->hammerGradeCount(tracks[t])) {
            out.error = "grade " + std::to_string(options.grades[t]) + " is not in the table of " +
                        std::to_string(data->hammerGradeCount(tracks[t])) + " grades";
            return out;
        }
        data->setHammerGrade(tracks[t], options.grades[t]);
    }

    engine.world().loadSceneNow(LevelSceneBuilder::NAME);
    SceneLevel* level = SceneLevel::PeekInstance();
    if (!level) {
        out.error = "the level scene has no SceneLevel";
        return out;
    }
    engine::Handle<SceneLevel> alive(level);
    MrEvent* bus = MrEvent::GetInstance();
    bool decided = false, missed = false;
    const char* deciding[] = {GameEvent::LEVEL_CONTINUE, GameEvent::LEVEL_FINISH, GameEvent::HAMMER_BALANCE_MISS};
    std::vector<EventHandler<>> handlers;
    handlers.reserve(std::size(deciding));
    for (size_t i = 0; i < std::size(deciding); ++i) {
        const bool miss = deciding[i] == GameEvent::HAMMER_BALANCE_MISS;
        handlers.emplace_back(&out, static_cast<int>(i), [&decided, &missed, miss] {
            decided = true;
            missed = missed || miss;
        });
        bus->on(deciding[i], handlers.back());
    }
    auto finish = [&] {
        for (size_t i = 0; i < handlers.size(); ++i) bus->off(deciding[i], handlers[i]);
        return out;
    };
    // Ready: the building stands revealed, the camera is in the overview and the hammer hangs.
    auto waitReady = [&] {
        for (int i = 0;
             i < MAX_WAIT_FRAMES && alive && !(alive->isModelShown() && !alive->isLookAniming && alive->isReadyToBreak());
             ++i)
            engine.frame();
        return alive && alive->isModelShown() && !alive->isLookAniming && alive->isReadyToBreak();
    };

    bus->dispatch(GameEvent::LEVEL_RESTART);
    if (!waitReady()) {
        out.error = "the level never became ready for its first swing";
        return finish();
    }
    out.boxesTotal = level->totalBoxCount();
    out.swingsGiven = level->currHammerCount;
    // One swing at aim; false when the play cannot go on.
    auto swingAt = [&](const glm::vec2& aim) {
        const int before = alive->currBoxCount();
        decided = missed = false;
        alive->breakBuilding(aim);
        for (int i = 0; i < MAX_SWING_FRAMES && alive && !decided; ++i) engine.frame();
        if (!alive || !decided) {
            out.error = "a swing was not decided within 30 s of game time (hammer status " +
                        std::to_string(alive && alive->hammerHead ? static_cast<int>(alive->hammerHead->getStatus()) : -1) +
                        ", " + std::to_string(alive ? alive->currBoxCount() : -1) + " boxes standing)";
            return false;
        }
        Swing swing;
        swing.aim = aim;
        swing.standing = alive->currBoxCount();
        swing.broken = before - swing.standing;
        swing.missed = missed;
        out.swings.push_back(swing);
        if (swing.standing > 0 && alive->currHammerCount > 0 && !waitReady()) {
            out.error = "the level never became ready for the next swing";
            return false;
        }
        return true;
    };
    auto goesOn = [&] { return alive && alive->currHammerCount > 0 && alive->currBoxCount() > 0; };
    for (const glm::vec2& aim : aims) {
        if (!goesOn()) break;
        if (!swingAt(aim)) return finish();
    }
    out.given = static_cast<int>(out.swings.size());
    if (wantCandidates && goesOn()) out.candidates = aimCandidates(*alive, options.tries);
    // The rest of the level as a player cutting at the ground would play it.
    while (rollOut && goesOn()) {
        const std::vector<glm::vec2> next = aimCandidates(*alive, 1);
        if (next.empty() || !swingAt(next.front())) break;
    }
    return finish();
}

namespace {

// Better: clears in fewer swings, or, neither clearing, leaves fewer boxes standing.
bool better(const LevelSolver::Replay& a, const LevelSolver::Replay& b) {
    if (a.cleared() != b.cleared()) return a.cleared();
    if (a.cleared()) return a.swings.size() < b.swings.size();
    return a.standing() < b.standing();
}

std::vector<glm::vec2> aimsOf(const LevelSolver::Replay& r) {
    std::vector<glm::vec2> aims;
    for (const LevelSolver::Swing& s : r.swings) aims.push_back(s.aim);
    return aims;
}

} // namespace

LevelSolver::Solution LevelSolver::solve(const Options& options) {
    Solution solution;
    const double start = nowSeconds();
    // Each play takes the swings chosen so far and one candidate, then plays the level out cutting
    // at the ground; the candidate whose play ends best is kept. The best play seen anywhere is the
    // answer: a real sequence of aims, which the last replay confirms.
    std::vector<glm::vec2> chosen;
    Replay current = replay(options, chosen, true, true);
    ++solution.replays;
    if (!current.error.empty()) {
        solution.error = current.error;
        solution.seconds = nowSeconds() - start;
        return solution;
    }
    Replay best = current;
    while (!current.candidates.empty()) {
        // Every play from here has at least one swing more than those chosen: none can beat a
        // clearing play of that many.
        if (best.cleared() && best.swings.size() <= chosen.size() + 1) break;
        Replay step;
        bool have = false;
        std::vector<glm::vec2> stepAims;
        for (const glm::vec2& candidate : current.candidates) {
            std::vector<glm::vec2> aims = chosen;
            aims.push_back(candidate);
            Replay r = replay(options, aims, true, true);
            ++solution.replays;
            if (!r.error.empty()) {
                // An aim whose swing never ends is no way through the level: note it, try the next.
                ++solution.stalls;
                if (solution.stallNote.empty()) solution.stallNote = r.error;
                continue;
            }
            if (better(r, best)) best = r;
            if (!have || better(r, step)) {
                step = std::move(r);
                stepAims = std::move(aims);
                have = true;
            }
        }
        // The first candidate is the aim the play-out takes, so the step is never worse than the
        // play-out from here; when it is no better, the rest of the way is that play-out.
        if (!have || !better(step, current)) break;
        chosen = std::move(stepAims);
        current = std::move(step);
    }
    // The figures reported come from one more play of exactly the best aims.
    const std::vector<glm::vec2> aims = aimsOf(best);
    Replay check = replay(options, aims, false, false);
    ++solution.replays;
    if (!check.error.empty())
        solution.error = check.error;
    else if (check.standing() != best.standing() || check.swings.size() != best.swings.size())
        solution.error = "the chosen swings did not repeat: " + std::to_string(check.standing()) + " boxes left, not " +
                         std::to_string(best.standing());
    solution.best = std::move(check);
    solution.seconds = nowSeconds() - start;
    return solution;
}

void LevelSolver::print(const Options& options, const Solution& solution, std::ostream& out) {
    char line[240];
    const Replay& r = solution.best;
    std::snprintf(line, sizeof line, "solve level %d, grades %d,%d,%d: %d boxes, %d swings", options.level,
                  options.grades[0], options.grades[1], options.grades[2], r.boxesTotal, r.swingsGiven);
    out << line << "\n";
    for (size_t i = 0; i < r.swings.size(); ++i) {
        const Swing& s = r.swings[i];
        std::snprintf(line, sizeof line, "swing %zu: aim %.0f %.0f, broken %d, standing %d%s", i + 1, s.aim.x, s.aim.y,
                      s.broken, s.standing, s.missed ? " (miss)" : "");
        out << line << "\n";
    }
    if (r.cleared())
        std::snprintf(line, sizeof line, "cleared in %zu of %d swings; par %zu", r.swings.size(), r.swingsGiven,
                      r.swings.size());
    else
        std::snprintf(line, sizeof line, "not cleared: %d of %d boxes broken in %d swings; par none",
                      r.boxesTotal - r.standing(), r.boxesTotal, r.swingsGiven);
    out << line << "\n";
    std::snprintf(line, sizeof line, "search: %d plays, %.1f s", solution.replays, solution.seconds);
    out << line << "\n";
    if (solution.stalls > 0)
        out << "search: " << solution.stalls << " aim points left aside, their swing did not end (" << solution.stallNote
            << ")\n";
    out.flush();
}

int runSolve(const CommandLine& cl, const fs::path& resources, std::ostream& out) {
    LevelSolver::Options options;
    options.resources = resources;
    options.level = cl.solve;
    options.grades = cl.solveGrades;
    options.tries = cl.solveTries;
    options.seed = cl.seed.value_or(1);
    options.screenWidth = cl.screenWidth;
    options.screenHeight = cl.screenHeight;
    const LevelSolver::Solution solution = LevelSolver::solve(options);
    if (!solution.error.empty()) {
        engine::Log::error("--solve " + std::to_string(options.level) + ": " + solution.error);
        return 1;
    }
    LevelSolver::print(options, solution, out);
    return 0;
}
