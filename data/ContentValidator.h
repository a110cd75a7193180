// ContentValidator: checks the game's data the way the game loads it, through the resource
// loader from a resources root: every building model record, the level configuration and the
// tables in it, and what they name. validateContent() is the check this layer can make on its
// own; the program's full check (`voxel-hammer --validate`, app/GameContentValidator) runs
// checkGameData() and then decodes what contentReferences() names with the game's own decoders.
//
// Errors are content the game cannot play as meant: a model record that does not parse, two
// models with one name, a model without voxels or with none on the ground (y = 0), no levels, a
// level the game cannot play (see LevelCheck.h), a diamond level whose
// lowest reward is above its highest, an empty table, an unknown reward or skin type, two skins
// with one id, no skin 0 (new players start with it). Warnings are content that works but looks
// unintended (parts of a model that touch nothing grounded, repeated or partial positions, two
// levels with one number, prizes of nothing), and, in validateContent(), asset paths
// (materials, icons, hammer models) that do not resolve.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/ContentReport.h"
#include "data/LevelMap.pb.h"
#include "data/ModelTable.h"

namespace engine {
class Resources;
}

// What checkGameData() read: the model table and the configuration (configuration is false when
// the file is missing or does not parse; map is then empty).
struct GameDataCheck {
    ModelTable models{ModelTable::Logging::Quiet};
    LevelMap map;
    bool configuration = false;
    // The configuration's file relative to the root ("data/proto/LevelMap.bytes"), once read.
    std::string configurationFile;
};

// A resource the configuration names, with who names it ("data/proto/LevelMap.bytes: level 3
// (entry 3)", "...: hammer skin 2").
struct ContentReference {
    enum class Kind {
        Material,    // "material/<modelMats entry>"
        Icon,        // a sprite: "img/keyReward/<rewardIcon>", "img/hammerSkin/<skinIcon>"
        HammerModel, // "model/hammer/<skinModel>"
    };
    std::string who;
    std::string path;
    Kind kind;
};

// Checks the models of "data/model", the configuration "data/proto/LevelMap" and its tables,
// loading them through resources (pumped here until done), into report; fills data.
void checkGameData(engine::Resources& resources, ContentReport& report, GameDataCheck& data);

// Every resource path the levels, key rewards and skins of map name, in file order; each who
// starts with "<source>: " (the configuration's file) unless source is empty.
std::vector<ContentReference> contentReferences(const LevelMap& map, const std::string& source = {});

// The data layer's check of a resources root: checkGameData() and whether the referenced files
// exist. Writes one line per problem and a closing summary to report. Returns the number of
// errors; 0 means the content is fit to ship as far as this layer can tell.
int validateContent(const std::filesystem::path& resourcesRoot, std::ostream& report);
