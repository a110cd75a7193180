/*
 * Checks the game's content without running the game: it reads the building models and the level
 * configuration, writes one line per problem into a ContentReport, and returns the number of
 * errors. validateContent makes the report and the loader and hands them to checkGameData, which
 * fills a GameDataCheck with the model table and the parsed map. The models are read first,
 * because a level is judged against the models that were accepted. The helpers share no state
 * beyond the report, the loader and these two tables. Asset paths are derived from the map
 * separately, in contentReferences, so that a caller can decide how deeply to check them.
 */
#include "data/ContentValidator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "data/LevelCheck.h"
#include "data/LevelMapExtension.h"
#include "data/ModelTable.h"
#include "engine/res/BytesAsset.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/Resources.h"
#include "engine/res/TextAsset.h"

namespace fs = std::filesystem;

namespace {

// Runs the loader until the request has completed; the validator has no frame loop of its own.
template <class T>
void await(engine::Resources& resources, const std::shared_ptr<engine::ResourceRequest<T>>& request) {
    // Blocks the calling thread and has no time limit: a request that never completes would hold
    // the check here. The pause of a millisecond when pump() had nothing to do keeps the wait from
    // spinning at full load.
    while (!request->done()) {
        if (resources.pump() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The bound keeps the later casts to int64_t well defined and also rejects infinity, which equals
// its own floor. NaN fails the first comparison, as it is not equal to itself.
bool isWhole(float v) { return std::floor(v) == v && std::abs(v) < 1.0e9f; }

// Voxels that no chain of shared faces joins to a voxel on the ground. They stand at the start of
// a level but fall at the first collapse check, after the first swing. -1 when the coordinates
// are not whole numbers, so faces cannot be told.
int64_t countUngrounded(const std::vector<glm::vec3>& positions) {
    // Packs the low 21 bits of each coordinate into one 63-bit key: (1, 2, 3) becomes (1 << 42) +
    // (2 << 21) + 3. The mask also folds negative numbers in, -1 becoming 0x1FFFFF, so a neighbour
    // looked up at -1 matches a voxel stored at -1. Keys are distinct as long as the coordinates
    // on each axis span fewer than 2^21 values.
    const auto key = [](int64_t x, int64_t y, int64_t z) {
        return ((x & 0x1FFFFF) << 42) | ((y & 0x1FFFFF) << 21) | (z & 0x1FFFFF);
    };
    std::unordered_map<int64_t, size_t> index;
    index.reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3& p = positions[i];
        if (!isWhole(p.x) || !isWhole(p.y) || !isWhole(p.z)) return -1;
        index.emplace(key(static_cast<int64_t>(p.x), static_cast<int64_t>(p.y), static_cast<int64_t>(p.z)), i);
    }
    std::vector<char> reached(positions.size(), 0);
    // A flood fill over shared faces, with its own stack instead of recursion, so that a tall or
    // winding building cannot exhaust the call stack. For (0,0,0), (0,1,0) and (1,2,0) the first
    // is a seed and reaches the second; the third touches that one only along an edge, so the
    // result is 1.
    std::vector<size_t> stack;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (positions[i].y == 0.0f) {
            reached[i] = 1;
            stack.push_back(i);
        }
    }
    static constexpr int OFFSETS[6][3] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    while (!stack.empty()) {
        const glm::vec3 p = positions[stack.back()];
        stack.pop_back();
        for (const auto& o : OFFSETS) {
            auto found = index.find(
                key(static_cast<int64_t>(p.x) + o[0], static_cast<int64_t>(p.y) + o[1], static_cast<int64_t>(p.z) + o[2]));
            if (found != index.end() && !reached[found->second]) {
                // Marked when pushed, not when popped, so a voxel with several reached neighbours
                // enters the stack just once and the loop ends.
                reached[found->second] = 1;
                stack.push_back(found->second);
            }
        }
    }
    return static_cast<int64_t>(std::count(reached.begin(), reached.end(), 0));
}

// The file a load of T at path reads, relative to the root; the path itself when none does.
template <class T>
std::string fileOf(const engine::Resources& resources, const std::string& path) {
    const fs::path file = resources.resolveFile<T>(path);
    std::error_code ec;
    // lexically_relative compares only the text of the two paths, so links and dots in the root
    // are resolved first. The error code overload reports a failure through ec instead of
    // throwing.
    const fs::path root = fs::weakly_canonical(resources.root(), ec);
    return file.empty() ? path : file.lexically_relative(root).generic_string();
}

void checkModel(ContentReport& report, const std::string& file, const std::string& name, const ProtoModel& model) {
    const std::string what = file + ": model " + quoted(name);
    const std::vector<glm::vec3> positions = model.positions();
    // Returns at once, because the search for the lowest voxel starts from front(), which an empty
    // list does not have.
    if (positions.empty()) {
        report.error(what + " has no voxels");
        return;
    }
    float lowest = positions.front().y;
    for (const glm::vec3& p : positions) lowest = std::min(lowest, p.y);
    if (lowest != 0.0f) {
        report.error(what + " floats: its lowest voxel is at y = " + std::to_string(lowest) +
                     ", so nothing of it stands on the ground");
    }
    // The two counts are kept apart. With 10 numbers in Blocks, 10 % 3 = 1 is a trailing value and
    // 10 / 3 = 3 are whole positions; if positions() gives back 2, the next check reports 3 - 2 =
    // 1 repeat.
    if (model.Blocks.size() % 3 != 0)
        report.warning(what + ": \"Blocks\" ends in a partial position (" + std::to_string(model.Blocks.size() % 3) +
                       " trailing values are ignored)");
    if (positions.size() != model.Blocks.size() / 3)
        report.warning(what + ": " + std::to_string(model.Blocks.size() / 3 - positions.size()) +
                       " repeated positions are ignored");
    // Written as a negated "all positive" so that a NaN component is reported too; testing each
    // one for <= 0 would let it through.
    if (!(model.Size.x > 0.0f && model.Size.y > 0.0f && model.Size.z > 0.0f))
        report.warning(what + ": \"Size\" is not positive; the base and the camera are sized from it");
    bool outside = false;
    for (const glm::vec3& p : positions) {
        // The upper bound is exclusive: a Size.x of 4 has room for x = 0 to 3. The first voxel
        // outside settles it, so a model gets at most one such warning.
        if (p.x < 0.0f || p.y < 0.0f || p.z < 0.0f || p.x >= model.Size.x || p.y >= model.Size.y || p.z >= model.Size.z) {
            outside = true;
            break;
        }
    }
    if (outside) report.warning(what + ": voxels lie outside [0, Size), so the building is not centred on its base");
    // The fill starts from voxels at y = 0, so it is skipped when the lowest one is elsewhere:
    // that model already has its error, and a second count would only repeat it. The 0 used
    // instead produces no line below.
    const int64_t ungrounded = lowest == 0.0f ? countUngrounded(positions) : 0;
    if (ungrounded < 0) {
        report.warning(what + ": coordinates that are not whole numbers; boxes join only on a whole-number grid");
    } else if (ungrounded > 0) {
        report.warning(what + ": " + std::to_string(ungrounded) +
                       " voxels are not joined to the ground through shared faces and fall at the first swing");
    }
}

// Fills table from "data/model" the way the game's load does.
void checkModels(ContentReport& report, engine::Resources& resources, ModelTable& table) {
    auto request = resources.loadAll<engine::TextAsset>("data/model");
    await(resources, request);
    // No result at all ends the check, leaving the table empty. A result can also come with an
    // error text; that is reported next and the items that did arrive are still examined.
    if (!request->result()) {
        report.error("no building models: the folder data/model cannot be read (" + request->error() + ")");
        return;
    }
    if (!request->error().empty()) report.error("data/model: " + request->error());
    for (const auto& item : *request->result()) {
        std::string problem;
        // The file, not only the path, tells two records of one name in one folder apart.
        if (table.add(item.path, item.asset->text, problem, item.file) != ModelTable::AddResult::Added)
            report.error(problem);
    }
    // Also reached when the folder was read but held no records, or when each of them was refused
    // by table.add.
    if (table.empty()) report.error("no building models in data/model");
    for (const auto& [name, model] : table) checkModel(report, std::string(table.sourceOf(name)), name, model);
}

bool parseConfiguration(ContentReport& report, engine::Resources& resources, LevelMap& map) {
    auto request = resources.load<engine::BytesAsset>("data/proto/LevelMap");
    await(resources, request);
    if (!request->result()) {
        report.error("no level configuration: data/proto/LevelMap cannot be loaded (" + request->error() + ")");
        return false;
    }
    // Loading and parsing fail separately, so the report tells an absent file from one with
    // unreadable contents. Either way false makes checkGameData skip the checks that need the map.
    if (!parseLevelMap(request->result()->bytes, map)) {
        report.error("the level configuration data/proto/LevelMap does not parse as a LevelMap");
        return false;
    }
    return true;
}

// An asset a path names; the type only decides which file extensions count.
template <class T>
void checkPath(ContentReport& report, const engine::Resources& resources, const std::string& path, const std::string& who) {
    // Looks the file up without loading it. A path that does not resolve is a warning, so it
    // leaves the result of validateContent unchanged.
    if (resources.resolveFile<T>(path).empty()) report.warning(who + ": " + path + " does not resolve");
}

void checkLevels(ContentReport& report, const LevelMap& map, const ModelTable& models) {
    if (map.levels_size() == 0) report.error("the configuration has no levels");
    std::map<int32_t, int> numbers;
    for (int i = 0; i < map.levels_size(); ++i) {
        const ProtoLevel& level = map.levels(i);
        const std::string who = "level " + std::to_string(level.level()) + " (entry " + std::to_string(i + 1) + ")";
        // Comparing with exactly 2 gives one warning per number: with three levels numbered 5 the
        // count goes 1, 2, 3 and only the second entry reports.
        if (++numbers[level.level()] == 2)
            report.warning("two levels are numbered " + std::to_string(level.level()) + "; their order is not fixed");
        // What the game's load leaves out of the level list.
        if (const std::string fault = levelFault(level, models); !fault.empty())
            report.error(who + ": " + fault + "; the game skips this level");
        // A diamond level is judged by its diamond range and any other type by its gold, so a
        // diamond level without gold is no problem. The range gives one message at most: 5 to 3 is
        // an error, 0 to 0 only a warning.
        if (level.type() == TYPE_DIAMOND) {
            if (level.modelmindiamond() > level.modelmaxdiamond())
                report.error(who + ": modelMinDiamond " + std::to_string(level.modelmindiamond()) +
                             " is above modelMaxDiamond " + std::to_string(level.modelmaxdiamond()));
            else if (level.modelmaxdiamond() <= 0)
                report.warning(who + ": a diamond level that pays no diamonds");
        } else if (level.modelgold() <= 0) {
            report.warning(who + ": a level that pays no gold when won");
        }
        if (level.mincount() < 0) report.warning(who + ": negative minCount");
        for (const std::string& material : level.modelmats())
            if (material.empty()) report.warning(who + ": an empty material name");
    }
}

// A template because it is called with three different upgrade tables; Table needs empty(), size()
// and a Get(g) whose result has cost(). The cost in row g is the price of going from grade g to g
// + 1, so a table of 3 rows has rows 0 and 1 checked, and a table of one row has nothing to check.
template <class Table>
void checkUpgrades(ContentReport& report, const Table& table, const std::string& name) {
    if (table.empty()) {
        report.error("the upgrade table " + name + " is empty");
        return;
    }
    // The last grade is the maximum: its cost is never charged.
    for (int g = 0; g + 1 < table.size(); ++g) {
        if (table.Get(g).cost() <= 0)
            report.warning(name + " grade " + std::to_string(g) + ": the next grade costs nothing");
    }
}

void checkRewards(ContentReport& report, const LevelMap& map) {
    if (map.keyrewards_size() == 0) report.error("the key reward table keyRewards is empty");
    bool hasSkinPrize = false;
    for (int i = 0; i < map.keyrewards_size(); ++i) {
        const ProtoKeyReward& reward = map.keyrewards(i);
        const std::string who = "keyRewards entry " + std::to_string(i + 1);
        const int type = reward.rewardtype();
        if (type != REWARD_TYPE_GOLD && type != REWARD_TYPE_DIAMOND && type != REWARD_TYPE_SKIN) {
            report.error(who + ": unknown rewardType " + std::to_string(type) + " (0 gold, 1 diamonds, 2 skin)");
            // The value of an unknown kind of prize cannot be judged, so the rest of the entry is
            // skipped.
            continue;
        }
        hasSkinPrize = hasSkinPrize || type == REWARD_TYPE_SKIN;
        if (type != REWARD_TYPE_SKIN && reward.rewardvalue() <= 0) report.warning(who + ": a prize of nothing");
    }

    if (map.hammerskins_size() == 0) report.error("the hammer skin table hammerSkins is empty");
    std::set<int32_t> ids;
    bool hasKeySkin = false;
    for (int i = 0; i < map.hammerskins_size(); ++i) {
        const ProtoHammerSkin& skin = map.hammerskins(i);
        const std::string who = "hammer skin " + std::to_string(skin.skinid());
        // insert() tells whether the id was new. Unlike the level numbers, each further repeat is
        // reported: three skins with one id give two errors.
        if (!ids.insert(skin.skinid()).second) report.error("two hammer skins have the id " + std::to_string(skin.skinid()));
        if (skin.skintype() != SKIN_TYPE_DIAMOND && skin.skintype() != SKIN_TYPE_KEY)
            report.error(who + ": unknown skinType " + std::to_string(skin.skintype()) + " (0 diamond, 1 key)");
        hasKeySkin = hasKeySkin || skin.skintype() == SKIN_TYPE_KEY;
    }
    // An empty table has its own error above, so the missing id 0 is not reported on top of it.
    if (map.hammerskins_size() > 0 && !ids.count(0))
        report.error("no hammer skin has the id 0, the skin every new player starts with");
    // Needs both loops to have finished, since it compares the prizes of one table with the skins
    // of the other.
    if (hasSkinPrize && !hasKeySkin) report.warning("keyRewards holds a skin prize but no skin is of the key type");

    if (map.hammerskincosts_size() == 0) report.error("the diamond skin price list hammerSkinCosts is empty");
    for (int i = 0; i < map.hammerskincosts_size(); ++i) {
        if (map.hammerskincosts(i).diamondcost() <= 0)
            report.warning("hammerSkinCosts entry " + std::to_string(i + 1) + ": a skin for no diamonds");
    }
    if (map.hammerskinreward() <= 0) report.warning("hammerSkinReward: the skin screen's ad gives no diamonds");
}

} // namespace

// Works on the map alone and touches no file. Paths are not merged: a material used by two levels
// is listed twice, each time with its own owner, so that a report can name both. The source, when
// given, goes into the owner text because these references are used outside the Scope of
// checkGameData.
std::vector<ContentReference> contentReferences(const LevelMap& map, const std::string& source) {
    const std::string in = source.empty() ? std::string() : source + ": ";
    std::vector<ContentReference> references;
    for (int i = 0; i < map.levels_size(); ++i) {
        const ProtoLevel& level = map.levels(i);
        const std::string who = in + "level " + std::to_string(level.level()) + " (entry " + std::to_string(i + 1) + ")";
        // Every entry: the level draws one of them at random each time it starts.
        for (const std::string& material : level.modelmats())
            if (!material.empty()) references.push_back({who, "material/" + material, ContentReference::Kind::Material});
    }
    for (int i = 0; i < map.keyrewards_size(); ++i) {
        const ProtoKeyReward& reward = map.keyrewards(i);
        // A skin prize shows the won skin's icon, not its own.
        if (reward.rewardtype() == REWARD_TYPE_SKIN) continue;
        references.push_back(
            {in + "keyRewards entry " + std::to_string(i + 1), iconPath(reward), ContentReference::Kind::Icon});
    }
    for (const ProtoHammerSkin& skin : map.hammerskins()) {
        const std::string who = in + "hammer skin " + std::to_string(skin.skinid());
        references.push_back({who, iconPath(skin), ContentReference::Kind::Icon});
        references.push_back({who, modelPath(skin), ContentReference::Kind::HammerModel});
    }
    return references;
}

void checkGameData(engine::Resources& resources, ContentReport& report, GameDataCheck& data) {
    checkModels(report, resources, data.models);
    data.configuration = parseConfiguration(report, resources, data.map);
    // The models stay in data even when there is no configuration, and configuration tells the
    // caller which case it is.
    if (!data.configuration) return;
    data.configurationFile = fileOf<engine::BytesAsset>(resources, "data/proto/LevelMap");
    // Opened only now, because the lines about models and about loading the configuration already
    // name their own path. It lasts to the end of the function and then restores the earlier
    // prefix.
    const ContentReport::Scope inConfiguration(report, data.configurationFile);
    checkLevels(report, data.map, data.models);
    checkUpgrades(report, data.map.hammerpowers(), "hammerPowers");
    checkUpgrades(report, data.map.hammersizes(), "hammerSizes");
    checkUpgrades(report, data.map.hammergolds(), "hammerGolds");
    checkRewards(report, data.map);
}

int validateContent(const fs::path& resourcesRoot, std::ostream& out) {
    ContentReport report(out);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no folder instead of throwing.
    // The closing summary is still written in that case, with its one error.
    if (!fs::is_directory(resourcesRoot, ec)) {
        report.error("no resources folder at " + resourcesRoot.string());
    } else {
        engine::Resources resources(resourcesRoot);
        GameDataCheck data;
        checkGameData(resources, report, data);
        // This layer knows no asset types beyond bytes and images: it can only see that a named
        // file is there (the program's full check decodes it).
        for (const ContentReference& reference : contentReferences(data.map, data.configurationFile)) {
            if (reference.kind == ContentReference::Kind::Icon)
                checkPath<engine::ImageAsset>(report, resources, reference.path, reference.who);
            else
                checkPath<engine::BytesAsset>(report, resources, reference.path, reference.who);
        }
    }
    out << "content check of " << resourcesRoot.string() << ": " << report.errors() << " errors, " << report.warnings()
        << " warnings\n";
    // Warnings are left out, so content with nothing but warnings gives 0.
    return report.errors();
}
