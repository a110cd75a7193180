#include "app/GameContentValidator.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/MrAudio.h"
#include "data/ContentReport.h"
#include "data/ContentValidator.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSettings.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/ResourceSystem.h"
#include "engine/res/TextAsset.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/Animation.h"
#include "engine/ui/AnimationClip.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/Template.h"
#include "engine/ui/Text.h"
#include "gameplay/HammerSkinModel.h"
#include "gameplay/LevelSceneBuilder.h"
#include "screens/ScreenTypes.h"
#include "ui/BaseUi.h"
#include "ui/GameTexts.h"
#include "ui/UiLayerTypes.h"
#include "ui/proxies/UiEndgameProxy.h"
#include "ui/proxies/UiFortuneProxy.h"
#include "ui/proxies/UiGameProxy.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiLackDiamondProxy.h"
#include "ui/proxies/UiLackGoldProxy.h"
#include "ui/proxies/UiOfflineProxy.h"
#include "ui/proxies/UiResultDiamondProxy.h"
#include "ui/proxies/UiResultFailProxy.h"
#include "ui/proxies/UiResultKeyProxy.h"
#include "ui/proxies/UiResultSkinProxy.h"
#include "ui/proxies/UiResultSuccProxy.h"
#include "ui/proxies/UiSettingProxy.h"
#include "ui/proxies/UiSkinProxy.h"
#include "ui/proxies/UiToastProxy.h"

namespace fs = std::filesystem;

namespace {

// Vector sprites are rasterised at one image pixel per canvas unit, as a window of the reference
// size (1080 x 1920) draws them: headless runs only read their sizes, which would let an SVG that
// cannot be drawn pass.
constexpr float SPRITE_DENSITY = 1.0f;

enum class Kind {
    GameData,
    Template,
    Example,
    AnimationClip,
    SpriteSheet,
    AudioClip,
    Material,
    Particles,
    HammerModel,
    Catalogue
};

// Which kind of resource each folder holds; the deepest folder that holds a file decides.
struct Folder {
    std::string_view folder;
    Kind kind;
};
constexpr Folder FOLDERS[] = {
    {"data/model", Kind::GameData},
    {"data/proto", Kind::GameData},
    {"ui", Kind::Template},
    // The engine's example screen of the template format: its view belongs to the engine's own
    // tests, so the game cannot build it; it is decoded only.
    {"ui/examples", Kind::Example},
    {"ui/anim", Kind::AnimationClip},
    {"ui/sprites", Kind::SpriteSheet},
    {"ui/font", Kind::SpriteSheet},
    {"img", Kind::SpriteSheet},
    {"audio", Kind::AudioClip},
    {"material", Kind::Material},
    {"fx", Kind::Particles},
    {"model/hammer", Kind::HammerModel},
    {"text", Kind::Catalogue},
};

std::optional<Kind> kindOf(std::string_view relative) {
    std::optional<Kind> kind;
    size_t depth = 0;
    for (const Folder& f : FOLDERS) {
        if (relative.size() > f.folder.size() && relative.starts_with(f.folder) && relative[f.folder.size()] == '/' &&
            f.folder.size() >= depth) {
            kind = f.kind;
            depth = f.folder.size();
        }
    }
    return kind;
}

// Every screen the game opens, by proxy, with the template path the proxy loads.
struct Screen {
    const char* proxy;
    std::string path;
};

template <class P>
Screen screen(const char* name) {
    return {name, P().getUiPath()};
}

std::vector<Screen> screens() {
    return {
        screen<UiIndexProxy>("UiIndexProxy"),
        screen<UiGameProxy>("UiGameProxy"),
        screen<UiGameStartProxy>("UiGameStartProxy"),
        screen<UiGameRunProxy>("UiGameRunProxy"),
        screen<UiResultSuccProxy>("UiResultSuccProxy"),
        screen<UiResultFailProxy>("UiResultFailProxy"),
        screen<UiResultDiamondProxy>("UiResultDiamondProxy"),
        screen<UiResultKeyProxy>("UiResultKeyProxy"),
        screen<UiResultSkinProxy>("UiResultSkinProxy"),
        screen<UiSkinProxy>("UiSkinProxy"),
        screen<UiOfflineProxy>("UiOfflineProxy"),
        screen<UiLackGoldProxy>("UiLackGoldProxy"),
        screen<UiLackDiamondProxy>("UiLackDiamondProxy"),
        screen<UiSettingProxy>("UiSettingProxy"),
        screen<UiToastProxy>("UiToastProxy"),
        screen<UiEndgameProxy>("UiEndgameProxy"),
        screen<UiFortuneProxy>("UiFortuneProxy"),
    };
}

class Validation {
public:
    Validation(const fs::path& root, ContentReport& report) : _engine(headless()), _report(report) {
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
        // The game's own set-up of its resource and component types (see runGame); no texts (the
        // catalogues are checked as files) and no messages.
        const engine::StandardSystems systems = engine::addStandardSystems(
            _engine,
            {.resources = root, .loaderThreads = threads, .messages = false, .ui = engine::UiOptions{SPRITE_DENSITY}});
        _resources = &systems.resources->resources();
        std::error_code ec;
        _root = fs::weakly_canonical(_resources->root(), ec);
        LevelSceneBuilder::install(_engine);
        // UiRootBuilder::build registers these in the game's first scene.
        registerUiLayerTypes();
        registerScreenTypes();
        // The particle system registers its settings at its first load; the check loads them first.
        if (!_resources->hasType<engine::ParticleSettings>()) engine::ParticleSettings::registerResourceType(*_resources);
        // Templates are built where a screen is: under a rect of the UI.
        _stage = _engine.world().createNode("validation");
        _stage->addComponent<engine::RectTransform>();
    }

    void run() {
        GameDataCheck data;
        checkGameData(*_resources, _report, data);
        sweep();
        settle();
        // Built once everything has loaded, so that a line about a file that failed on its own
        // is left out: that file's own line says it.
        for (const auto& [file, t] : _templates) instantiate(file, *t);
        checkReferences(data);
        settle();
        checkCatalogues();
        // Anything else that was logged on the way is a problem the game would log too.
        for (const std::string& line : takeLog()) _report.error(shorten(line));
    }

    size_t files() const { return _files; }

private:
    template <class T>
    using Check = std::function<void(const std::string& file, const std::shared_ptr<const T>& asset)>;

    static engine::EngineConfig headless() {
        engine::EngineConfig config;
        config.headless = true;
        config.seed = 1;
        return config;
    }

    // The lines logged since the last call.
    std::vector<std::string> takeLog() {
        std::vector<std::string> lines = _log.lines();
        _log.clear();
        return lines;
    }

    // A reason without the resources root in front of every file it names.
    std::string shorten(std::string text) const {
        // The loader names files under the root as given (made absolute), the sprite loader
        // under its canonical form.
        for (const fs::path& root : {_resources->root(), _root}) {
            const std::string prefix = root.generic_string() + "/";
            for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
        }
        return text;
    }

    // The file a load of T at path reads, relative to the root; the path itself when none.
    template <class T>
    std::string fileOf(const std::string& path) const {
        const fs::path file = _resources->resolveFile<T>(path);
        return file.empty() ? path : file.lexically_relative(_root).generic_string();
    }

    // Loads the resource of T at path; a failure is reported on file, a success handed to check.
    template <class T>
    void load(const std::string& file, const std::string& path, Check<T> check) {
        ++_pending;
        auto request = _resources->load<T>(path);
        request->then([this, file, path, check = std::move(check),
                       weak = std::weak_ptr(request)](const std::shared_ptr<const T>& asset) {
            --_pending;
            if (asset) {
                if (check) check(file, asset);
                return;
            }
            _failed.insert({_resources->typeName<T>(), path});
            auto held = weak.lock();
            _report.error(file + ": " + shorten(held && !held->error().empty() ? held->error() : "cannot be loaded"));
        });
    }

    // A resource that who names: it must load as a T. A file that already failed in the sweep is
    // not reported again.
    template <class T>
    void need(const std::string& who, const std::string& path, Check<T> check = {}) {
        ++_pending;
        auto request = _resources->load<T>(path);
        request->then([this, who, path, check = std::move(check),
                       weak = std::weak_ptr(request)](const std::shared_ptr<const T>& asset) {
            --_pending;
            if (asset) {
                if (check) check(fileOf<T>(path), asset);
                return;
            }
            if (_failed.contains({_resources->typeName<T>(), path})) return;
            _failed.insert({_resources->typeName<T>(), path});
            auto held = weak.lock();
            _report.error(who + ": " + path + ": " +
                          shorten(held && !held->error().empty() ? held->error() : "cannot be loaded"));
        });
    }

    // Completes every load, including those the checks start.
    void settle() {
        while (_pending > 0) {
            _resources->waitForLoaders();
            _resources->pump();
        }
    }

    // Builds a template once, as a screen opening does, and reports what its build logs.
    engine::Node* instantiate(const std::string& file, const engine::Template& t) {
        if (auto it = _roots.find(t.path()); it != _roots.end()) return it->second;
        takeLog();
        engine::Node* root = t.instantiate(_stage);
        // The build names the template in each line; the file stands in front instead.
        const std::string prefix = "template \"" + t.path() + "\": ";
        for (std::string line : takeLog()) {
            if (aboutFailedFile(line)) continue;
            if (line.starts_with(prefix)) line.erase(0, prefix.size());
            _report.error(file + ": " + shorten(line));
        }
        _roots[t.path()] = root;
        if (root)
            for (const engine::Text* text : root->getComponentsInChildren<engine::Text>(true)) {
                if (!text->key().empty())
                    _namedKeys.try_emplace(text->key(), file + ": " + pathInTemplate(*text->node()));
                else if (hasWords(text->text()))
                    _report.warning(file + ": " + pathInTemplate(*text->node()) + ": the text \"" + text->text() +
                                    "\" is the same in every language; name a catalogue key instead");
            }
        return root;
    }

    // Whether a line quotes the path of a resource that failed to load (and was reported).
    bool aboutFailedFile(const std::string& line) const {
        for (const auto& [type, path] : _failed)
            if (line.find("\"" + path + "\"") != std::string::npos) return true;
        return false;
    }

    void checkTexture(const std::string& who, const std::string& texture) {
        if (!texture.empty()) need<engine::ImageAsset>(who, texture);
    }

    // Every file under the root, decoded as the kind its folder holds.
    void sweep() {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(_root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const fs::path& file = it->path();
            if (file.filename().string().starts_with('.')) {
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file(ec)) continue;
            ++_files;
            const std::string relative = file.lexically_relative(_root).generic_string();
            const std::string path = (fs::path(relative).parent_path() / file.stem()).generic_string();
            const std::optional<Kind> kind = kindOf(relative);
            if (!kind) {
                _report.warning(relative + ": in no folder the game loads resources from; it is never used");
                continue;
            }
            switch (*kind) {
            case Kind::GameData:
                // Read by checkGameData(): the model folder (every file there is a record, whatever
                // its extension) and the level configuration.
                if (relative.starts_with("data/proto/") && path != "data/proto/LevelMap")
                    _report.warning(relative + ": the game reads only data/proto/LevelMap from this folder");
                break;
            case Kind::Template:
                sweepFile<engine::Template>(file, relative, path,
                                            [this](const std::string& f, const std::shared_ptr<const engine::Template>& t) {
                                                _templates.emplace_back(f, t);
                                            });
                break;
            case Kind::Example:
                sweepFile<engine::Template>(file, relative, path,
                                            [this](const std::string& f, const std::shared_ptr<const engine::Template>& t) {
                                                for (const std::string& problem : t->problems())
                                                    _report.error(f + ": " + shorten(problem));
                                            });
                break;
            case Kind::AnimationClip: sweepFile<engine::AnimationClip>(file, relative, path, {}); break;
            case Kind::SpriteSheet: sweepFile<engine::SpriteSheet>(file, relative, path, {}); break;
            case Kind::AudioClip: sweepFile<engine::AudioClip>(file, relative, path, {}); break;
            case Kind::Material:
                sweepFile<engine::Material>(file, relative, path,
                                            [this](const std::string& f, const std::shared_ptr<const engine::Material>& m) {
                                                checkTexture(f + ": \"texture\"", m->texture);
                                            });
                break;
            case Kind::Particles:
                sweepFile<engine::ParticleSettings>(
                    file, relative, path,
                    [this](const std::string& f, const std::shared_ptr<const engine::ParticleSettings>& s) {
                        checkTexture(f + ": \"texture\"", s->texture);
                    });
                break;
            case Kind::Catalogue:
                if (file.extension() != ".json" || !engine::Catalogue::isLanguageCode(file.stem().string())) {
                    _report.warning(relative + ": not a catalogue (text/<language code>.json); it is never used");
                    break;
                }
                _catalogues[file.stem().string()] = engine::Catalogue::readFile(file, relative);
                break;
            case Kind::HammerModel:
                sweepFile<HammerSkinModel>(
                    file, relative, path, [this](const std::string& f, const std::shared_ptr<const HammerSkinModel>& m) {
                        for (const HammerSkinModel::Piece& piece : m->pieces)
                            if (piece.material)
                                checkTexture(f + ": look \"" + piece.look + "\": \"texture\"", piece.material->texture);
                    });
                break;
            }
        }
        if (ec) _report.error(_root.string() + ": cannot list the resources folder: " + ec.message());
    }

    // One file of the sweep: loaded by its resource path when that path picks this very file.
    template <class T>
    void sweepFile(const fs::path& file, const std::string& relative, const std::string& path, Check<T> check) {
        const fs::path chosen = _resources->resolveFile<T>(path);
        std::error_code ec;
        if (chosen.empty() || !fs::equivalent(chosen, file, ec)) {
            // Another file of that name is preferred (an atlas over its own image): that one is
            // what a load reads, and it is checked in its turn.
            if (!chosen.empty()) return;
            _report.warning(relative + ": a load of " + path + " as " + _resources->typeName<T>() +
                            " (what this folder holds) does not read this file; it is never used");
            return;
        }
        load<T>(relative, path, std::move(check));
    }

    // The open and close clips of a screen call handlers by name when they end (the screen
    // waits for that call); a name that no view above the clip's node has would never be called.
    void checkScreenClips(const std::string& file, engine::Node& root) {
        auto* animation = root.getComponent<engine::Animation>();
        if (!animation) return;
        for (const char* name : {BaseUi::ANIM_OPEN, BaseUi::ANIM_CLOSE}) {
            const engine::Animation::State* state = animation->state(name);
            if (!state || !state->clip) continue;
            for (const engine::AnimationClip::Event& event : state->clip->events)
                if (!engine::ComponentRegistry::global().findHandler(&root, event.function).second)
                    _report.error(file + ": clip \"" + name + "\" calls \"" + event.function +
                                  "\", which no view of the screen has");
        }
    }

    // What screens, the configuration and the code name.
    void checkReferences(const GameDataCheck& data) {
        for (const Screen& s : screens()) {
            need<engine::Template>("screen " + std::string(s.proxy), s.path,
                                   [this, proxy = std::string(s.proxy)](const std::string& file,
                                                                        const std::shared_ptr<const engine::Template>& t) {
                                       engine::Node* root = instantiate(file, *t);
                                       if (!root) return;
                                       if (!root->getComponent<BaseUi>())
                                           _report.error(file + ": its root carries no screen view, so " + proxy +
                                                         " cannot open it");
                                       checkScreenClips(file, *root);
                                   });
        }
        for (const ContentReference& r : contentReferences(data.map, data.configurationFile)) {
            switch (r.kind) {
            case ContentReference::Kind::Material: need<engine::Material>(r.who, r.path); break;
            case ContentReference::Kind::Icon: need<engine::SpriteSheet>(r.who, r.path); break;
            case ContentReference::Kind::HammerModel: need<HammerSkinModel>(r.who, r.path); break;
            }
        }
        for (const char* clip : MrAudio::CLIP_NAMES)
            need<engine::AudioClip>("the sound \"" + std::string(clip) + "\"", MrAudio::clipPath(clip));
        need<engine::ParticleSettings>("the level's win burst", LevelSceneBuilder::WIN_FX);
        need<engine::ParticleSettings>("the level's smoke", LevelSceneBuilder::SMOKE_FX);
        need<engine::ParticleSettings>("the dust of a broken box", LevelSceneBuilder::BREAK_DUST_FX);
        need<engine::ParticleSettings>("the pieces of a broken box", LevelSceneBuilder::BREAK_CHIPS_FX);
        need<engine::ParticleSettings>("the sparks of the hammer's first hit", LevelSceneBuilder::HIT_SPARKS_FX);
    }

    // The catalogues against each other and against the keys the templates and the code name:
    // every language has a text for every key, with the same placeholders as the English one.
    void checkCatalogues() {
        for (const char* key : GameTexts::ALL) _namedKeys.try_emplace(key, "the code");
        if (!_catalogues.contains(engine::Catalogue::FALLBACK))
            _report.error(catalogueFile(engine::Catalogue::FALLBACK) +
                          ": missing; its English texts stand in for every other language");
        std::map<std::string, std::string> keys; // every key, with the first catalogue that has it
        for (const auto& [code, file] : _catalogues) {
            for (const std::string& problem : file.problems) _report.error(problem);
            for (const auto& [key, text] : file.texts) keys.try_emplace(key, catalogueFile(code));
        }
        for (const auto& [code, file] : _catalogues) {
            if (!file.read) continue;
            for (const auto& [key, where] : keys)
                if (!file.texts.contains(key))
                    _report.error(catalogueFile(code) + ": no text for \"" + key + "\" (" + where + " has one)");
        }
        for (const auto& [key, who] : _namedKeys)
            if (!keys.contains(key)) _report.error(who + ": names the text \"" + key + "\", which no catalogue has");
        for (const auto& [key, where] : keys)
            if (!_namedKeys.contains(key)) _report.warning(where + ": \"" + key + "\" is named by no template and no code");
        auto fallback = _catalogues.find(engine::Catalogue::FALLBACK);
        if (fallback == _catalogues.end()) return;
        for (const auto& [code, file] : _catalogues) {
            if (code == engine::Catalogue::FALLBACK) continue;
            for (const auto& [key, text] : file.texts) {
                auto english = fallback->second.texts.find(key);
                if (english == fallback->second.texts.end()) continue;
                if (placeholders(text) != placeholders(english->second))
                    _report.error(catalogueFile(code) + ": \"" + key + "\" has other {placeholders} than the English text");
            }
        }
    }

    // Whether a template's own text has something to translate: two letters in a row, or any
    // character beyond ASCII. Numbers with their signs and units ("0", "+3", "x5", "1.2K") read
    // the same in every language.
    static bool hasWords(std::string_view text) {
        int letters = 0;
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80) return true;
            letters = std::isalpha(b) ? letters + 1 : 0;
            if (letters == 2) return true;
        }
        return false;
    }

    // A node's path inside the template that built it, as the template's own lines name it.
    std::string pathInTemplate(const engine::Node& node) const {
        std::string path = node.path();
        const std::string stage = _stage->path() + "/";
        if (path.starts_with(stage)) path.erase(0, stage.size());
        return path;
    }

    // How the lines name a language's catalogue: "text/zh.json".
    static std::string catalogueFile(const std::string& code) {
        return std::string(engine::Catalogue::FOLDER) + "/" + code + ".json";
    }

    // The {names} a text fills in.
    static std::set<std::string> placeholders(std::string_view text) {
        std::set<std::string> names;
        for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
            const size_t close = text.find('}', open + 1);
            if (close == std::string_view::npos) break;
            names.emplace(text.substr(open + 1, close - open - 1));
        }
        return names;
    }

    engine::LogCapture _log;
    engine::Engine _engine;
    ContentReport& _report;
    engine::Resources* _resources = nullptr;
    fs::path _root;
    engine::Node* _stage = nullptr;
    int _pending = 0;
    size_t _files = 0;
    std::set<std::pair<std::string, std::string>> _failed;
    // Loaded templates, by file, and their built roots, by resource path.
    std::vector<std::pair<std::string, std::shared_ptr<const engine::Template>>> _templates;
    std::map<std::string, engine::Node*> _roots;
    // The catalogues by language code, and the keys named, each with who names it first.
    std::map<std::string, engine::Catalogue::File> _catalogues;
    std::map<std::string, std::string> _namedKeys;
};

} // namespace

int validateGameContent(const fs::path& resourcesRoot, std::ostream& out) {
    ContentReport report(out);
    std::error_code ec;
    size_t files = 0;
    if (!fs::is_directory(resourcesRoot, ec)) {
        report.error("no resources folder at " + resourcesRoot.string());
    } else {
        Validation validation(resourcesRoot, report);
        validation.run();
        files = validation.files();
    }
    out << "content check of " << resourcesRoot.string() << ": " << files << " files, " << report.errors() << " errors, "
        << report.warnings() << " warnings\n";
    return report.errors();
}
