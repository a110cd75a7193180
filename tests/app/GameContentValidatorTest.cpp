// The program's content check: a small, complete content tree that each case breaks in one way
// (one kind of resource or one reference at a time) must come out with an error line naming the
// file and what is wrong, and the shipped content must pass.
#include "app/GameContentValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/MrAudio.h"
#include "data/LevelMapExtension.h"
#include "data/ProtoModel.h"
#include "engine/res/ResourceLimits.h"
#include "engine/text/Catalogue.h"
#include "support/TempFolder.h"
#include "ui/GameTexts.h"

namespace fs = std::filesystem;

namespace {

// Blocks takes three numbers per box, so these nine make three boxes: (0,0,0), (1,0,0) and
// (1,1,0). All of them lie inside the 2 x 2 x 1 of Size.
const char* const GROUNDED = R"({"Blocks":[0,0,0,1,0,0,1,1,0],"Size":{"x":2,"y":2,"z":1}})";
// Width and height are given because a picture without them is an error, as one of the cases below
// shows.
const char* const SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#f80"/></svg>)";
// The one part names its look, "steel", which has to be an entry of looks in the same record.
const char* const HAMMER = R"({"looks": {"steel": {"color": "#8a9099"}}, "parts": [{"shape": "box", "look": "steel"}]})";

// Every screen's view, whose template is "ui/<view>".
const char* const SCREEN_VIEWS[] = {
    "UiIndex",         "UiGame",      "UiGameStart",  "UiGameRun", "UiResultSucc", "UiResultFail",
    "UiResultDiamond", "UiResultKey", "UiResultSkin", "UiSkin",    "UiOffline",    "UiLackGold",
    "UiLackDiamond",   "UiSetting",   "UiToast",      "UiEndgame", "UiFortune",
};

// A catalogue file of texts, each key's text being the key in brackets (with extra after it).
std::string catalogue(const std::vector<std::string>& keys, const std::string& extra = {}) {
    // Keys and extra are pasted in without escaping, so they must hold no quotes or backslashes.
    // The key "a" with the extra "{seconds}" becomes "a": "[a]{seconds}".
    std::string texts;
    for (const std::string& key : keys)
        texts += (texts.empty() ? "" : ", ") + ("\"" + key + "\": \"[" + key + "]" + extra + "\"");
    return "{\"name\": \"test\", \"texts\": {" + texts + "}}";
}

// The keys the code names, and one the title's template names.
std::vector<std::string> catalogueKeys() {
    std::vector<std::string> keys(std::begin(GameTexts::ALL), std::end(GameTexts::ALL));
    // This key has to stay last: the case of a catalogue lacking a text that another has drops it
    // with pop_back and expects "index.title" in the error.
    keys.push_back("index.title");
    return keys;
}

// A mono 16-bit WAV of samples samples.
std::string wav(uint32_t samples) {
    // The header is written field by field in the order the WAV format fixes, so no line here can
    // change places with another.
    std::string out;
    auto u32 = [&](uint32_t v) {
        // Shifting out the lowest byte first gives the little-endian order WAV needs, whatever the
        // byte order of the machine.
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Two bytes per sample, with a single channel.
    const uint32_t bytes = samples * 2;
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes. It counts 4 for "WAVE", 24 for the format
    // chunk and 8 for the data header, which makes 36, and then the samples. With 200 samples that
    // is 436, in a file of 444 bytes.
    u32(36 + bytes);
    out += "WAVEfmt ";
    // Length of the format chunk's body: the six fields that follow add up to 16 bytes.
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(22050); // rate
    // Bytes per second: the rate times the two bytes of one mono sample.
    u32(22050 * 2);
    // Bytes per sample frame, followed by bits per sample; both must agree with the two bytes
    // written for each sample below.
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    // A sawtooth that climbs in steps of 500 from 0 to 19500 and starts again every 40 samples. It
    // stays under 32767, so the unsigned cast never turns a sample negative.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 40) * 500));
    return out;
}

// A small content tree with every kind of resource, complete and clean.
class ContentTree {
public:
    // Writes each resource as a file and fills map with a configuration that refers to them by
    // name: the level uses "hut" and "brick", the reward the icon "gold", the skins "plain" and
    // "star". A name changed on one side must change on the other, or the untouched tree stops
    // passing. The configuration itself is not written yet; validate does that.
    ContentTree() {
        content.write("data/model/hut.json", GROUNDED);
        content.write("material/brick.json", R"({"color": [1, 0, 0, 1]})");
        content.write("img/keyReward/gold.svg", SVG);
        content.write("img/hammerSkin/plain.svg", SVG);
        content.write("img/hammerSkin/star.svg", SVG);
        content.write("model/hammer/plain.json", HAMMER);
        content.write("model/hammer/star.json", HAMMER);
        content.write("fx/confetti.json", "{}");
        content.write("fx/smoke.json", "{}");
        content.write("fx/break_dust.json", "{}");
        content.write("fx/break_chips.json", "{}");
        content.write("fx/sparks.json", "{}");
        content.write("ui/sprites/dot.svg", SVG);
        // Taking the list from MrAudio keeps the tree complete when a clip is added. Each file is
        // 200 samples long, which leaves the truncated WAV case something to cut.
        for (const char* clip : MrAudio::CLIP_NAMES) content.write(MrAudio::clipPath(clip) + ".wav", wav(200));
        // Each screen gets the least that passes: a component of the view's own type, and one
        // image child that puts the dot sprite to use.
        for (const char* view : SCREEN_VIEWS)
            content.write(std::string("ui/") + view + ".json",
                          std::string(R"({"name": ")") + view + R"(", "components": [{"type": ")" + view + R"("}],
                              "children": [{"name": "dot", "size": [8, 8],
                                            "components": [{"type": "Image", "sprite": "ui/sprites/dot"}]}]})");
        // Replaces the UiIndex template the loop has just written, so it has to come after it.
        // Without this label no template would name "index.title", and a key that nothing names
        // brings a warning.
        writeTitle("index.title");
        // Both languages are made from the same list, since a key that only one of them has is an
        // error.
        content.write("text/en.json", catalogue(catalogueKeys()));
        content.write("text/zh.json", catalogue(catalogueKeys()));

        // The first level is entry 1 in the checker's messages, and its number is 1 as well, which
        // is why the cases expect "level 1 (entry 1)".
        ProtoLevel* level = map.add_levels();
        level->set_level(1);
        level->set_type(TYPE_DEFAULT);
        level->set_modelname("hut");
        level->add_modelmats("brick");
        level->set_hammercount(3);
        level->set_modelhp(100);
        level->set_modelgold(10);
        map.add_hammerpowers()->set_value(1);
        map.add_hammersizes()->set_value(1);
        map.add_hammergolds()->set_value(1);
        ProtoKeyReward* gold = map.add_keyrewards();
        gold->set_rewardtype(REWARD_TYPE_GOLD);
        gold->set_rewardvalue(100);
        gold->set_rewardicon("gold");
        // The skin at index 0 also has the id 0, and the next one has index and id 1. The cases
        // change a skin by index and expect its id in the error.
        ProtoHammerSkin* plain = map.add_hammerskins();
        plain->set_skinid(0);
        plain->set_skintype(SKIN_TYPE_DIAMOND);
        plain->set_skinmodel("plain");
        plain->set_skinicon("plain");
        ProtoHammerSkin* star = map.add_hammerskins();
        star->set_skinid(1);
        star->set_skintype(SKIN_TYPE_KEY);
        star->set_skinmodel("star");
        star->set_skinicon("star");
        map.add_hammerskincosts()->set_diamondcost(50);
        map.set_hammerskinreward(10);
    }

    // The title screen's template, with a label of the text key.
    void writeTitle(const std::string& key) {
        // The key is pasted into the JSON as it is. The node names matter too: the checker reports
        // this label as "UiIndex/label".
        content.write("ui/UiIndex.json", R"({"name": "UiIndex", "components": [{"type": "UiIndex"}],
            "children": [{"name": "label", "components": [{"type": "Text", "key": ")" +
                                             key + R"("}]}]})");
    }

    // Writes the configuration and checks the tree; the report lands in output.
    int validate() {
        // The configuration is serialized on each call rather than in the constructor, so whatever
        // a case has changed in map by then is part of the check.
        std::string bytes;
        map.SerializeToString(&bytes);
        content.write("data/proto/LevelMap.bytes", bytes);
        std::ostringstream report;
        // Only errors are in the returned count. Warnings appear in the report alone, so a test
        // that cares about them has to look at output.
        const int errors = validateGameContent(content.path(), report);
        output = report.str();
        return errors;
    }
    // One and the same line must begin with prefix and contain both a and b, in either order. An
    // empty a or b is found in every line and so asks for nothing.
    bool hasLine(const std::string& prefix, const std::string& a, const std::string& b = {}) const {
        std::istringstream lines(output);
        // Going line by line keeps a file name in one message from being paired with the wording
        // of another.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(prefix) && line.find(a) != std::string::npos && line.find(b) != std::string::npos)
                return true;
        return false;
    }

    // The folder that holds the tree's files; cases overwrite or remove files in it directly.
    testing_support::TempFolder content;
    // The configuration in memory. It reaches the folder only as data/proto/LevelMap.bytes, when
    // validate runs.
    LevelMap map;
    // The report of the last validate call, empty before the first.
    std::string output;
};

// The baseline for the cases below: an error there can be put down to the one thing broken only
// because the untouched tree gives none.
TEST(GameContentValidatorTest, ACompleteTreePassesWithoutAWord) {
    ContentTree tree;
    EXPECT_EQ(tree.validate(), 0) << tree.output;
    // The leading space matters: without it a summary of "10 errors, 0 warnings" would match as
    // well.
    EXPECT_NE(tree.output.find(" 0 errors, 0 warnings"), std::string::npos) << tree.output;
}

// Each case damages a fresh tree, runs the check and looks for one error line that begins with the
// file or place at fault and contains the reason.
TEST(GameContentValidatorTest, EachBrokenResourceIsAnErrorNamingItsFile) {
    struct Case {
        const char* name;
        // Runs after the tree is built and before validate, so it may change files through content
        // and the configuration through map.
        std::function<void(ContentTree&)> breakIt;
        // Both parts of the error line.
        std::string where;
        // May stand anywhere in the line after its beginning. It is left empty where the beginning
        // already says what is wrong.
        std::string what;
    };
    // Most cases overwrite a file that the constructor wrote correctly, remove one, or point a
    // name in map at something absent. The expected beginning shows where the fault is reported: a
    // missing skin icon is blamed on the configuration that names it, not on the absent picture.
    const std::vector<Case> cases = {
        {"a template with an unknown component type",
         [](auto& t) {
             // The proper view stays in place, so the missing-view error cannot arise and the
             // second component is what is left to report.
             t.content.write("ui/UiToast.json", R"({"components": [{"type": "UiToast"}, {"type": "Sparkle"}]})");
         },
         "ui/UiToast.json: ", "unknown component \"Sparkle\""},
        {"a template with an unknown property",
         [](auto& t) { t.content.write("ui/UiToast.json", R"({"components": [{"type": "UiToast", "glow": 3}]})"); },
         "ui/UiToast.json: ", "unknown property \"glow\""},
        {"a template naming a missing sprite",
         [](auto& t) {
             // Both nodes have names because the error gives the path to the one at fault,
             // "UiSetting/icon".
             t.content.write("ui/UiSetting.json", R"({"name": "UiSetting", "components": [{"type": "UiSetting"}],
                 "children": [{"name": "icon", "components": [{"type": "Image", "sprite": "ui/sprites/gone"}]}]})");
         },
         "ui/UiSetting.json: UiSetting/icon: ", "no sprite \"ui/sprites/gone\""},
        {"a template that includes itself",
         [](auto& t) { t.content.write("ui/cell/Loop.json", R"({"children": [{"template": "ui/cell/Loop"}]})"); },
         "ui/cell/Loop.json: ", "nested too deep"},
        {"a template that is not JSON", [](auto& t) { t.content.write("ui/UiGame.json", "{\"components\": ["); },
         "ui/UiGame.json: ", "Template"},
        {"a screen template without its view",
         [](auto& t) { t.content.write("ui/UiOffline.json", R"({"components": [{"type": "Image"}]})"); },
         "ui/UiOffline.json: ", "no screen view, so UiOfflineProxy cannot open it"},
        {"a screen clip that calls a handler no view has",
         [](auto& t) {
             // The view and the clip are otherwise in order; what fails is the function the event
             // names, which has to exist on a view.
             t.content.write("ui/UiSetting.json", R"({"name": "UiSetting", "components": [{"type": "UiSetting"},
                 {"type": "Animation", "clips": [{"name": "ui_open", "length": 0.2,
                     "events": [{"time": 0.2, "function": "anim_openAnimFinished"}]}]}]})");
         },
         "ui/UiSetting.json: ", "clip \"ui_open\" calls \"anim_openAnimFinished\""},
        {"a missing screen template", [](auto& t) { fs::remove(t.content.path() / "ui/UiSkin.json"); },
         "screen UiSkinProxy: ui/UiSkin: ", "no Template file"},
        {"a broken SVG", [](auto& t) { t.content.write("ui/sprites/dot.svg", "<svg width=\"8\" height=\"8\""); },
         "ui/sprites/dot.svg: ", "unterminated <svg> element"},
        {"an SVG without a size", [](auto& t) { t.content.write("img/keyReward/gold.svg", "<svg></svg>"); },
         "img/keyReward/gold.svg: ", "needs width and height"},
        {"a truncated WAV", [](auto& t) { t.content.write("audio/sound/win.wav", wav(200).substr(0, 30)); },
         "audio/sound/win.wav: ", "AudioClip"},
        {"a missing sound", [](auto& t) { fs::remove(t.content.path() / "audio/sound/hammer.wav"); },
         "the sound \"sound/hammer\": audio/sound/hammer: ", "no AudioClip file"},
        {"a material with bad JSON", [](auto& t) { t.content.write("material/brick.json", "{\"color\": [1, 0"); },
         "material/brick.json: ", "not valid JSON"},
        {"a material whose texture is missing",
         [](auto& t) { t.content.write("material/brick.json", R"({"texture": "img/nowhere"})"); },
         "material/brick.json: \"texture\": img/nowhere: ", "no ImageAsset file"},
        {"a particle file that fails", [](auto& t) { t.content.write("fx/smoke.json", R"({"sparkle": 1})"); },
         "fx/smoke.json: ", "unknown key \"sparkle\""},
        {"missing particle settings", [](auto& t) { fs::remove(t.content.path() / "fx/confetti.json"); },
         "the level's win burst: fx/confetti: ", "no ParticleSettings file"},
        {"missing break pieces", [](auto& t) { fs::remove(t.content.path() / "fx/break_chips.json"); },
         "the pieces of a broken box: fx/break_chips: ", "no ParticleSettings file"},
        {"a hammer model that fails", [](auto& t) { t.content.write("model/hammer/star.json", R"({"parts": []})"); },
         "model/hammer/star.json: ", "HammerSkinModel"},
        {"a skin whose hammer model is missing", [](auto& t) { t.map.mutable_hammerskins(0)->set_skinmodel("gold"); },
         "data/proto/LevelMap.bytes: hammer skin 0: model/hammer/gold: ", "no HammerSkinModel file"},
        {"a skin whose icon is missing", [](auto& t) { fs::remove(t.content.path() / "img/hammerSkin/star.svg"); },
         "data/proto/LevelMap.bytes: hammer skin 1: img/hammerSkin/star: ", "no SpriteSheet file"},
        {"a level whose material is missing", [](auto& t) { t.map.mutable_levels(0)->add_modelmats("marble"); },
         "data/proto/LevelMap.bytes: level 1 (entry 1): material/marble: ", "no Material file"},
        {"a level whose model is missing", [](auto& t) { t.map.mutable_levels(0)->set_modelname("nowhere"); },
         "data/proto/LevelMap.bytes: level 1 (entry 1): ", "its model \"nowhere\" is not in data/model"},
        {"a model record that does not parse", [](auto& t) { t.content.write("data/model/hut.json", "{\"Blocks\": ["); },
         "invalid model record \"data/model/hut.json\"", ""},
        {"a catalogue without a text another has",
         [](auto& t) {
             std::vector<std::string> keys = catalogueKeys();
             // Takes out "index.title", the last key, from the second language only. The English
             // file still has it, so the error names that file as the one to compare with.
             keys.pop_back();
             t.content.write("text/zh.json", catalogue(keys));
         },
         "text/zh.json: ", "no text for \"index.title\" (text/en.json has one)"},
        {"a catalogue without a text the code names",
         [](auto& t) {
             std::vector<std::string> keys = catalogueKeys();
             // Erased by value, as its place in the list may change. NO_AD has to be in
             // GameTexts::ALL, because erasing at end() is undefined.
             keys.erase(std::find(keys.begin(), keys.end(), GameTexts::NO_AD));
             // This time the English file is the one lacking a text, which shows that the
             // comparison works in both directions.
             t.content.write("text/en.json", catalogue(keys));
         },
         "text/en.json: ", "no text for \"toast.noAd\" (text/zh.json has one)"},
        {"a template naming a text no catalogue has", [](auto& t) { t.writeTitle("index.gone"); },
         "ui/UiIndex.json: UiIndex/label: ", "names the text \"index.gone\", which no catalogue has"},
        {"a catalogue that is not JSON", [](auto& t) { t.content.write("text/zh.json", "{\"texts\": {\"a\": "); },
         "text/zh.json: ", "not JSON at byte"},
        {"a catalogue text that is not a text",
         [](auto& t) { t.content.write("text/zh.json", R"({"texts": {"toast.noAd": 3}})"); },
         "text/zh.json: ", "texts/\"toast.noAd\" is number, not a text"},
        {"a translation that drops a placeholder",
         [](auto& t) { t.content.write("text/en.json", catalogue(catalogueKeys(), "{seconds}")); },
         "text/zh.json: ", "\"ad.plain\" has other {placeholders} than the English text"},
        {"no English catalogue", [](auto& t) { fs::remove(t.content.path() / "text/en.json"); },
         "text/en.json: ", "missing; its English texts stand in for every other language"},
        {"a model without voxels",
         [](auto& t) { t.content.write("data/model/hut.json", R"({"Blocks": [0, 0], "Size": {"x": 1, "y": 1, "z": 1}})"); },
         "data/model/hut.json: model \"hut\" has no voxels", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that no damage carries over and the order of the cases does
        // not matter.
        ContentTree tree;
        c.breakIt(tree);
        // A lower bound, since one broken thing may be reported in more than one line.
        EXPECT_GE(tree.validate(), 1) << tree.output;
        // With "error: " in the prefix, a warning about the same file does not satisfy the case.
        EXPECT_TRUE(tree.hasLine("error: " + c.where, c.what)) << tree.output;
    }
}

// Content made to hurt the loaders: each must come out as an error line naming the file, with the
// same limits the game loads under, and the check must finish (no stack overflow, no runaway
// expansion, no allocation the size of the file's claim).
TEST(GameContentValidatorTest, HostileContentIsAnErrorNamingItsFile) {
    // Builds well-formed JSON of any depth: each opening has its closing, around an empty object
    // in the middle. A refusal therefore has to come from the depth and not from the syntax.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
        text += "{}";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text;
    };
    // Box number i is (0, 0, i % 1000), so boxes(3) lists 0,0,0, 0,0,1, 0,0,2. The remainder keeps
    // z inside the Size of 1000 however many are asked for; past 1000 boxes the positions repeat.
    auto boxes = [](size_t count) {
        std::string text = R"({"Size": {"x": 1000, "y": 1000, "z": 1000}, "Blocks": [)";
        // The separator is left out before the first box only, as JSON allows no leading comma.
        for (size_t i = 0; i < count; ++i) text += (i ? ",0,0," : "0,0,") + std::to_string(i % 1000);
        return text + "]}";
    };
    struct Case {
        const char* name;
        std::function<void(ContentTree&)> breakIt;
        // There is no second part here: these cases fix which file is named and leave the wording
        // of the reason open, except where it is part of this beginning.
        std::string where;
    };
    // Sizes are taken from the limits themselves plus one, so a case still lands just beyond its
    // limit when that limit is changed.
    const std::vector<Case> cases = {
        {"a template nested 12,000 deep", [&](auto& t) { t.content.write("ui/cell/Deep.json", nested(12000)); },
         "ui/cell/Deep.json: "},
        {"a template that includes itself five times over",
         [](auto& t) {
             // Five copies of itself at each level multiply: ten levels down would already be
             // 5^10, or 9,765,625 nodes. Limiting the depth alone would still leave a huge tree to
             // build.
             std::string fan = R"({"children": [)";
             for (int i = 0; i < 5; ++i) fan += std::string(i ? "," : "") + R"({"template": "ui/cell/Fan"})";
             t.content.write("ui/cell/Fan.json", fan + "]}");
         },
         "ui/cell/Fan.json: "},
        {"an SVG whose width is beyond any canvas",
         [](auto& t) {
             // 1e30 reads as a valid number but is far beyond even a 64-bit integer, so it has to
             // be refused before it is turned into a pixel size.
             t.content.write("ui/sprites/dot.svg",
                             R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e30" height="8"></svg>)");
         },
         "ui/sprites/dot.svg: "},
        {"a sound file larger than any clip may be",
         [](auto& t) {
             // Sparse: the size is claimed without writing it.
             fs::resize_file(t.content.path() / (MrAudio::clipPath("sound/hammer") + ".wav"),
                             engine::ResourceLimits::AUDIO_BYTES + 1);
         },
         "audio/sound/hammer.wav: "},
        {"a model of more voxels than the game builds",
         [&](auto& t) { t.content.write("data/model/hut.json", boxes(ProtoModel::MAX_BOXES + 1)); },
         "invalid model record \"data/model/hut.json\""},
        {"a catalogue larger than any may be",
         [](auto& t) { fs::resize_file(t.content.path() / "text/zh.json", engine::Catalogue::MAX_BYTES + 1); },
         "text/zh.json: cannot be read"},
        {"two model records of one name", [](auto& t) { t.content.write("data/model/hut.txt", GROUNDED); },
         "two models named \"hut\": data/model/hut.json and data/model/hut.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentTree tree;
        c.breakIt(tree);
        EXPECT_GE(tree.validate(), 1) << tree.output;
        // The empty second text matches any line, so the beginning alone decides.
        EXPECT_TRUE(tree.hasLine("error: " + c.where, "")) << tree.output;
    }
}

// A very long attribute is no fault in itself, but it once overflowed the attribute parser.
TEST(GameContentValidatorTest, AnSvgWithAVeryLongAttributeIsCheckedToTheEnd) {
    // The 50,000 characters go into the sprite that the screens' image children name, in an
    // attribute that has no bearing on the drawing. The file is still valid, so the check has to
    // come out with no errors.
    ContentTree tree;
    tree.content.write("ui/sprites/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" data-x=")" +
                                                 std::string(50000, 'x') + R"("><rect width="8" height="8"/></svg>)");
    EXPECT_EQ(tree.validate(), 0) << tree.output;
}

// Puts several unused or untranslated things into one tree. Each must be reported as a warning,
// while the error count stays at 0.
TEST(GameContentValidatorTest, AFileTheGameNeverLoadsIsAWarning) {
    ContentTree tree;
    tree.content.write("notes.txt", "to do");
    tree.content.write("audio/sound/jingle.mp3", "ID3");
    // Lies in the folder of the catalogues, yet its name is no language, so it must be reported as
    // "not a catalogue" and not as a language lacking its texts.
    tree.content.write("text/notes.json", "{}");
    // Two labels with fixed text instead of a key. "Hello" would need translating and must be
    // reported; "+3 x5 1.2K" must not be, although it contains the letters x and K.
    tree.content.write("ui/UiToast.json", R"({"name": "UiToast", "components": [{"type": "UiToast"}], "children": [
        {"name": "label", "components": [{"type": "Text", "text": "Hello"}]},
        {"name": "count", "components": [{"type": "Text", "text": "+3 x5 1.2K"}]}]})");
    std::vector<std::string> keys = catalogueKeys();
    // The spare key goes into both languages, because a key in only one of them would be an error
    // and this run must have none.
    keys.push_back("index.spare");
    tree.content.write("text/en.json", catalogue(keys));
    tree.content.write("text/zh.json", catalogue(keys));
    EXPECT_EQ(tree.validate(), 0) << tree.output;
    EXPECT_TRUE(tree.hasLine("warning: text/notes.json: ", "not a catalogue")) << tree.output;
    EXPECT_TRUE(
        tree.hasLine("warning: ui/UiToast.json: UiToast/label: ", "the text \"Hello\" is the same in every language"))
        << tree.output;
    // The prefix stops before the colon and the second text is empty, so a warning of any wording
    // about this label would fail the test.
    EXPECT_FALSE(tree.hasLine("warning: ui/UiToast.json: UiToast/count", "")) << "digits and signs need no key";
    EXPECT_TRUE(tree.hasLine("warning: text/en.json: ", "\"index.spare\" is named by no template and no code"))
        << tree.output;
    EXPECT_TRUE(tree.hasLine("warning: notes.txt: ", "never used")) << tree.output;
    EXPECT_TRUE(tree.hasLine("warning: audio/sound/jingle.mp3: ", "AudioClip")) << tree.output;
}

// Runs the same check on the real content in the build folder, where nothing is made up by the
// test.
TEST(GameContentValidatorShippedTest, TheShippedContentHasNoErrors) {
    const char* binary = std::getenv("VH_BINARY_DIR");
    // Has to come before the path is built, since making one from a null pointer is undefined.
    // ASSERT ends the test here, where EXPECT would carry on.
    ASSERT_NE(binary, nullptr);
    const fs::path root = fs::path(binary) / "resources";
    // A missing folder ends the test with its path rather than with a report on content that is
    // not there.
    ASSERT_TRUE(fs::is_directory(root)) << root;
    std::ostringstream report;
    EXPECT_EQ(validateGameContent(root, report), 0) << report.str();
    // The return value leaves warnings out, so the summary line is what holds the shipped content
    // to none of those either.
    EXPECT_NE(report.str().find(" 0 errors, 0 warnings"), std::string::npos) << report.str();
}

} // namespace
