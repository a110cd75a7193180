/*
 * Runs the asset store against real files in a temporary folder. A load() or loadAll() call
 * returns a request, loader threads read and decode, and the result and its callbacks arrive only
 * when the test's own thread calls pump(). The fixture gives each test a fresh store and pumps in
 * a bounded loop until the requests are done. The tests hold the store to its contract: one
 * completion per request and not inside load(), cached assets shared until releaseUnused() drops
 * them, paths outside the root refused, and failures reported through the request. Order matters,
 * because files must exist before the load that should find them.
 */
#include "engine/res/Resources.h"

#include "engine/res/BytesAsset.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/TextAsset.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::BytesAsset;
using engine::ImageAsset;
using engine::LoadOptions;
using engine::Resources;
using engine::TextAsset;

namespace {

// A type of our own, registered by a test the way a later module registers its asset types.
struct PairAsset {
    std::string left;
    std::string right;
    // Filled in by the decoder itself, so a test can tell decoding on a loader thread from
    // decoding inside pump().
    std::thread::id decodedOn;
};

// GoogleTest builds a new fixture object for every test, so cached assets and files do not carry
// over from one test to the next.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on to
        // use a store that was never created.
        ASSERT_FALSE(_temp.path().empty());
        // The root is a subfolder rather than the temporary folder itself, which leaves room for
        // tests to put files outside the root but still inside the test's own folder.
        _root = _temp.path() / "resources";
        fs::create_directories(_root);
        resources = std::make_unique<Resources>(_root);
    }
    // The loader goes before the folder it reads.
    void TearDown() override { resources.reset(); }

    // Writes a file under the resources root (or, with a path starting "../", beside it).
    fs::path write(const std::string& relative, const std::string& content) {
        // Normalising folds the "..", so "../x.txt" becomes x.txt in the temporary folder and
        // parent_path() names the real folder to create.
        fs::path file = (_root / relative).lexically_normal();
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a later load can open it. Binary mode keeps the bytes exactly as given.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // Runs frames (pump, then a short pause) until done() holds; returns the frames it took, or -1
    // when the generous bound ran out (a hang, not a slow machine).
    int pumpUntil(const std::function<bool()>& done) {
        // 5,000 frames with a pause of 2 ms each allow at least ten seconds. The condition is
        // tested after the pump, so even a request that is already done costs one frame and the
        // result is 1 or more, or -1; that is why callers check for a value greater than 0.
        for (int frame = 1; frame <= 5000; ++frame) {
            resources->pump();
            if (done()) return frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    // Needs nothing but done(), so it takes the requests of load() and loadAll() alike, for any
    // asset type.
    template <class Request>
    int pumpUntilDone(const std::shared_ptr<Request>& request) {
        return pumpUntil([&] { return request->done(); });
    }

    const fs::path& root() const { return _root; }
    const fs::path& temp() const { return _temp.path(); }

    // Held by pointer so that a test can destroy the store early or replace it with one built
    // differently.
    std::unique_ptr<Resources> resources;

private:
    // Members are destroyed in reverse order of declaration, so this folder would go before the
    // store declared above it. TearDown() resets the store explicitly to turn that order around.
    testing_support::TempFolder _temp;
    fs::path _root;
};

TEST_F(ResourcesTest, LoadsTextAndBytesOnlyInAPumpAfterTheLoad) {
    write("ui/UiGame.json", "{\"name\":\"UiGame\"}");
    // The explicit length keeps the zero byte in the middle; a string built from the bare literal
    // would end there after two bytes.
    const std::string binary("\x08\x01\x00\xff\x10", 5);
    write("data/proto/LevelMap.bytes", binary);

    auto text = resources->load<TextAsset>("ui/UiGame");
    auto bytes = resources->load<BytesAsset>("data/proto/LevelMap");
    EXPECT_FALSE(text->done());
    EXPECT_FALSE(bytes->done());
    // A request counts as pending from load() until the pump that completes it: two here, none at
    // the end of the test.
    EXPECT_EQ(resources->pendingCount(), 2u);

    // The loader threads finish long before this, yet nothing completes until the frame pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(text->done());

    // ASSERT rather than EXPECT, here and in the later tests: after a timeout the results would
    // still be null, and the lines that dereference them would crash the whole run.
    ASSERT_GT(pumpUntil([&] { return text->done() && bytes->done(); }), 0);
    ASSERT_TRUE(text->result());
    EXPECT_EQ(text->result()->text, "{\"name\":\"UiGame\"}");
    ASSERT_TRUE(bytes->result());
    EXPECT_EQ(bytes->result()->bytes, std::vector<uint8_t>(binary.begin(), binary.end()));
    EXPECT_FALSE(text->failed());
    EXPECT_TRUE(text->error().empty());
    EXPECT_EQ(resources->pendingCount(), 0u);
}

TEST_F(ResourcesTest, TextDropsAByteOrderMark) {
    // The first three bytes are the UTF-8 byte order mark. The last hex escape ends where it
    // should only because the brace after it is not a hex digit.
    write("data/model/tower.json", "\xEF\xBB\xBF{\"Blocks\":[]}");
    auto request = resources->load<TextAsset>("data/model/tower");
    ASSERT_GT(pumpUntilDone(request), 0);
    ASSERT_TRUE(request->result());
    EXPECT_EQ(request->result()->text, "{\"Blocks\":[]}");
}

TEST_F(ResourcesTest, EachTypePicksItsFileAmongFilesOfTheSameName) {
    write("a/both.json", "j");
    write("a/both.bytes", "b");
    write("a/both.png", "p");
    write("a/raw.dat", "d");
    write("a/raw.bin", "n");
    write("a/odd.dat", "d");
    write("a/odd", "none");
    write("a/notes.txt", "t");
    write("a/notes.csv", "c");
    write("a/icon.svg", "<svg/>");
    write("a/upper.JSON", "u");

    // The asset type is a template argument of resolveFile, so each row carries it inside a
    // callable; the three lambdas below fix it to text, bytes or image.
    struct Case {
        const char* path;
        std::function<fs::path(Resources&, const char*)> resolve;
        const char* expected; // file name, or "" for no file
    };
    auto text = [](Resources& r, const char* p) { return r.resolveFile<TextAsset>(p); };
    auto bytes = [](Resources& r, const char* p) { return r.resolveFile<BytesAsset>(p); };
    auto image = [](Resources& r, const char* p) { return r.resolveFile<ImageAsset>(p); };
    // a/notes shows that a listed extension beats name order: notes.csv sorts before notes.txt,
    // yet text takes notes.txt. a/upper as an image finds nothing although upper.JSON exists,
    // because images have no fallback to other files as text does. For a/raw as text no listed
    // extension matches, so raw.bin wins over raw.dat by name.
    const Case cases[] = {
        {"a/both", text, "both.json"},
        {"a/both", bytes, "both.bytes"},
        {"a/both", image, "both.png"},
        {"a/raw", bytes, "raw.bin"},
        {"a/odd", bytes, "odd"},
        {"a/notes", text, "notes.txt"},
        {"a/icon", image, "icon.svg"},
        {"a/upper", image, ""},
        {"a/missing", bytes, ""},
        {"b/both", text, ""},
        // Any file is text, the listed extensions first, then the first other one by file name.
        {"a/raw", text, "raw.bin"},
        {"a/odd", text, "odd"},
        {"a/icon", text, "icon.svg"},
        {"a/upper", text, "upper.JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path file = c.resolve(*resources, c.path);
        EXPECT_EQ(file.filename().string(), c.expected);
        // An empty path means that no file was found. Its filename() is empty as well, which is
        // how it matches the "" rows of the table.
        if (!file.empty()) {
            EXPECT_TRUE(file.is_absolute());
        }
    }
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootFailWithoutReadingAnything) {
    // Every target exists, so a refusal cannot be mistaken for a missing file.
    write("../x.txt", "outside");
    write("../outside/secret.txt", "outside");
    write("inside.txt", "inside");
    // Makes folder a exist, so that "a/../../x" walks through a real folder before it climbs out
    // of the root.
    write("a/placeholder.txt", "a");
    // The name "escape" has nothing suspicious in its spelling; only following the link shows that
    // its target lies outside the root. The same holds for "linked/secret", where a folder on the
    // way is the link.
    fs::create_symlink(temp() / "outside" / "secret.txt", root() / "escape.txt");
    fs::create_directory_symlink(temp() / "outside", root() / "linked");
    fs::create_symlink(root() / "inside.txt", root() / "alias.txt");

    // Not all of these leave the root. "./inside" and "a//placeholder" lead to files within it and
    // are still refused for their spelling, as are the empty path and one that ends in a slash.
    const char* refused[] = {"../x",     "/etc/passwd",    "a/../../x", "a\\..\\..\\x", "a\\b",         "",
                             "./inside", "a//placeholder", "a/",        "escape",       "linked/secret"};
    std::vector<std::shared_ptr<engine::ResourceRequest<TextAsset>>> requests;
    std::vector<int> calls(std::size(refused), 0);
    for (size_t i = 0; i < std::size(refused); ++i) {
        requests.push_back(resources->load<TextAsset>(refused[i]));
        // The callback runs in a later pump, when the loop variable is gone, so i is captured by
        // value. The vector of counts has its final size already and outlives the pumps.
        requests.back()->then([&calls, i](const std::shared_ptr<const TextAsset>& asset) {
            EXPECT_EQ(asset, nullptr);
            ++calls[i];
        });
        EXPECT_FALSE(requests.back()->done()) << "completed inside load(): " << refused[i];
    }
    auto allowed = resources->load<TextAsset>("alias");

    ASSERT_GT(pumpUntil([&] {
                  for (auto& r : requests)
                      if (!r->done()) return false;
                  return allowed->done();
              }),
              0);
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i]);
        EXPECT_TRUE(requests[i]->failed());
        EXPECT_EQ(requests[i]->result(), nullptr);
        EXPECT_FALSE(requests[i]->error().empty());
        EXPECT_EQ(calls[i], 1);
        // The direct lookup refuses the same paths as a load does, but answers with an empty path
        // instead of a failed request.
        EXPECT_TRUE(resources->resolveFile<TextAsset>(refused[i]).empty());
    }
    // A symlink that stays inside the root is an ordinary resource.
    ASSERT_TRUE(allowed->result());
    EXPECT_EQ(allowed->result()->text, "inside");
}

TEST_F(ResourcesTest, MissingOrUndecodableResourcesFail) {
    write("img/broken.png", "not a png at all");
    write("img/icon.png", "");
    // Serves two of the failures below: as an image it has no fitting extension, and as the folder
    // of a loadAll it is a file.
    write("data/model/a.json", "{}");

    auto missing = resources->load<TextAsset>("ui/UiNothing");
    auto wrongType = resources->load<ImageAsset>("data/model/a"); // no file an image can be
    auto badImage = resources->load<ImageAsset>("img/broken");
    auto emptyImage = resources->load<ImageAsset>("img/icon");
    auto missingFolder = resources->loadAll<TextAsset>("data/nothing");
    auto fileAsFolder = resources->loadAll<TextAsset>("data/model/a");
    int missingCalls = 0;
    missing->then([&](const std::shared_ptr<const TextAsset>& asset) {
        EXPECT_EQ(asset, nullptr);
        ++missingCalls;
    });

    ASSERT_GT(pumpUntil([&] {
                  return missing->done() && wrongType->done() && badImage->done() && emptyImage->done() &&
                         missingFolder->done() && fileAsFolder->done();
              }),
              0);
    EXPECT_TRUE(missing->failed());
    EXPECT_EQ(missingCalls, 1);
    EXPECT_TRUE(wrongType->failed());
    EXPECT_TRUE(badImage->failed());
    // The reason names the file with its extension, not just the resource path, so it shows which
    // of several files of that name was tried.
    EXPECT_NE(badImage->error().find("broken.png"), std::string::npos) << badImage->error();
    EXPECT_TRUE(emptyImage->failed());
    EXPECT_TRUE(missingFolder->failed());
    EXPECT_TRUE(fileAsFolder->failed());
    // Failures are not cached: a file that appears later loads.
    EXPECT_EQ(resources->cachedCount(), 0u);
    write("ui/UiNothing.json", "late");
    auto again = resources->load<TextAsset>("ui/UiNothing");
    ASSERT_GT(pumpUntilDone(again), 0);
    ASSERT_TRUE(again->result());
    EXPECT_EQ(again->result()->text, "late");
}

TEST_F(ResourcesTest, TwoLoadsOfOnePathInOneFrameEachCompleteOnce) {
    write("audio/sound/hammer.txt", "bang");
    auto first = resources->load<TextAsset>("audio/sound/hammer");
    auto second = resources->load<TextAsset>("audio/sound/hammer");
    // Each load gets a request of its own, with its own callbacks and its own completion. What the
    // two share is the asset, which the comparison of their results checks further down.
    ASSERT_NE(first, second);
    int firstCalls = 0;
    int secondCalls = 0;
    first->then([&](const std::shared_ptr<const TextAsset>& asset) {
        // Inside a lambda, ASSERT returns from the lambda only. A null asset would therefore leave
        // firstCalls at 0 and fail the count below as well.
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->text, "bang");
        ++firstCalls;
    });
    second->then([&](const std::shared_ptr<const TextAsset>&) { ++secondCalls; });

    ASSERT_GT(pumpUntil([&] { return first->done() && second->done(); }), 0);
    // Further pumps give a second delivery the chance to show itself; the counts must stay at one.
    for (int frame = 0; frame < 5; ++frame) resources->pump();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(first->result(), second->result());

    // A load of a cached asset shares it, and still completes only in a later frame.
    auto third = resources->load<TextAsset>("audio/sound/hammer");
    EXPECT_FALSE(third->done());
    // One pump is enough for a cached asset, since no loader thread has to produce anything, so no
    // waiting loop is used here.
    resources->pump();
    ASSERT_TRUE(third->done());
    EXPECT_EQ(third->result(), first->result());

    // A callback added to a finished request runs at once.
    int lateCalls = 0;
    third->then([&](const std::shared_ptr<const TextAsset>& asset) {
        EXPECT_EQ(asset, first->result());
        ++lateCalls;
    });
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(ResourcesTest, LoadsStartedByACallbackCompleteInALaterPump) {
    write("level.txt", "level");
    write("material/brick.json", "{}");
    using Request = std::shared_ptr<engine::ResourceRequest<TextAsset>>;
    // Each callback starts a cached and an uncached load; neither may complete in the same pump.
    auto startTwo = [&](Request& cached, Request& uncached, const char* uncachedPath) {
        // The returned lambda outlives this call, so it copies the pointer parameter. The other
        // two parameters are references to variables of the test, which are still there when the
        // callback runs.
        return [&, uncachedPath](const std::shared_ptr<const TextAsset>&) {
            cached = resources->load<TextAsset>("level");
            uncached = resources->load<TextAsset>(uncachedPath);
        };
    };

    // Completed from a loader thread's result.
    Request fromLoader, cachedA, uncachedA;
    fromLoader = resources->load<TextAsset>("level");
    fromLoader->then(startTwo(cachedA, uncachedA, "material/brick"));
    ASSERT_GT(pumpUntilDone(fromLoader), 0);
    ASSERT_TRUE(cachedA);
    // "level" is in the cache by now, so this load could be answered at once. It must still wait,
    // or a callback that keeps loading cached assets could hold one pump in an endless loop.
    EXPECT_FALSE(cachedA->done());
    EXPECT_FALSE(uncachedA->done());

    // Completed from the cache.
    Request fromCache, cachedB, uncachedB;
    fromCache = resources->load<TextAsset>("level");
    // No file exists for "material/stone", so this uncached load ends in a failure, and a failure
    // has to wait for a later pump just as a result does.
    fromCache->then(startTwo(cachedB, uncachedB, "material/stone"));
    // This single pump completes both fromCache and cachedA, which was started during an earlier
    // pump. The two loads that its own callback starts must still be open afterwards.
    resources->pump();
    ASSERT_TRUE(fromCache->done());
    EXPECT_TRUE(cachedA->done());
    ASSERT_TRUE(cachedB);
    EXPECT_FALSE(cachedB->done());
    EXPECT_FALSE(uncachedB->done());

    resources->pump();
    EXPECT_TRUE(cachedB->done());
    ASSERT_GT(pumpUntil([&] { return uncachedA->done() && uncachedB->done(); }), 0);
    EXPECT_TRUE(uncachedA->result());
    EXPECT_TRUE(uncachedB->failed());
}

TEST_F(ResourcesTest, LoadAllListsEveryFileOfTheFolderAndItsSubfoldersSortedByPath) {
    write("data/model/tower.json", "tower-json");
    write("data/model/tower.txt", "tower-txt"); // same name: both listed, the preferred one first
    write("data/model/arch.txt", "arch");
    write("data/model/sub/bridge.json", "bridge");
    // Names that begin with a dot are left out, both for files and for whole folders such as
    // .cache with everything in it.
    write("data/model/.hidden.json", "hidden");
    write("data/model/.cache/ghost.json", "ghost");
    write("data/model/keep.dat", "keep"); // any file is text
    write("data/other.json", "other");

    auto request = resources->loadAll<TextAsset>("data/model");
    EXPECT_FALSE(request->done());
    ASSERT_GT(pumpUntilDone(request), 0);
    ASSERT_TRUE(request->result());
    const auto& list = *request->result();
    std::vector<std::string> paths, files;
    for (const auto& entry : list) {
        paths.push_back(entry.path);
        files.push_back(entry.file);
    }
    // The whole path is compared, so files of subfolders are mixed in with the others:
    // "data/model/sub/bridge" comes before "data/model/tower" because s sorts before t.
    EXPECT_EQ(paths, (std::vector<std::string>{"data/model/arch", "data/model/keep", "data/model/sub/bridge",
                                               "data/model/tower", "data/model/tower"}));
    // The two tower entries have the same path, so only the file name with its extension tells
    // them apart.
    EXPECT_EQ(files, (std::vector<std::string>{"data/model/arch.txt", "data/model/keep.dat", "data/model/sub/bridge.json",
                                               "data/model/tower.json", "data/model/tower.txt"}));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[3].asset->text, "tower-json");
    EXPECT_EQ(list[4].asset->text, "tower-txt");

    // Each path stands in the cache for the file a single load of it reads.
    auto single = resources->load<TextAsset>("data/model/tower");
    ASSERT_GT(pumpUntilDone(single), 0);
    // Compares pointers, not text: the single load is handed the very asset the list holds for
    // tower.json, and not the one for tower.txt.
    EXPECT_EQ(single->result(), list[3].asset);
}

TEST_F(ResourcesTest, LoadAllLeavesOutFilesThatFailToDecode) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
    // IMG_SavePNG does not create folders, so the folder has to exist first; write() does this for
    // itself.
    fs::create_directories(root() / "img/keyReward");
    ASSERT_EQ(IMG_SavePNG(surface, (root() / "img/keyReward/good.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    write("img/keyReward/bad.png", "garbage");

    auto request = resources->loadAll<ImageAsset>("img/keyReward");
    ASSERT_GT(pumpUntilDone(request), 0);
    ASSERT_TRUE(request->result());
    ASSERT_EQ(request->result()->size(), 1u);
    EXPECT_EQ(request->result()->front().path, "img/keyReward/good");
    // A folder load can succeed and still carry an error text that names the files it left out.
    // For loadAll, a non-empty error() is therefore not the same as failed().
    EXPECT_NE(request->error().find("img/keyReward/bad"), std::string::npos) << request->error();
}

TEST_F(ResourcesTest, ReleaseUnusedDropsOnlyWhatNobodyHolds) {
    write("material/kept.json", "kept");
    write("material/dropped.json", "dropped");
    write("data/model/a.json", "a");
    write("data/model/b.json", "b");

    auto kept = resources->load<TextAsset>("material/kept");
    auto dropped = resources->load<TextAsset>("material/dropped");
    auto folder = resources->loadAll<TextAsset>("data/model");
    ASSERT_GT(pumpUntil([&] { return kept->done() && dropped->done() && folder->done(); }), 0);
    // Four entries: kept, dropped and the two models, since loadAll caches each file as its own
    // asset.
    EXPECT_EQ(resources->cachedCount(), 4u);

    // Holds the asset itself while its request is dropped below, which shows that the asset alone
    // keeps its cache entry. The weak pointer next to it watches the other asset without keeping
    // it alive.
    std::shared_ptr<const TextAsset> keptAsset = kept->result();
    std::weak_ptr<const TextAsset> droppedAsset = dropped->result();
    kept.reset();
    dropped.reset();
    // The folder's list still holds its two models.
    EXPECT_EQ(resources->releaseUnused(), 1u);
    EXPECT_TRUE(droppedAsset.expired());
    EXPECT_EQ(resources->cachedCount(), 3u);

    folder.reset();
    // With the folder request goes the list that held both models, so exactly these two are
    // released. The second call finds nothing more, as keptAsset still holds the last entry.
    EXPECT_EQ(resources->releaseUnused(), 2u);
    EXPECT_EQ(resources->releaseUnused(), 0u);
    EXPECT_EQ(resources->cachedCount(), 1u);

    auto reload = resources->load<TextAsset>("material/kept");
    ASSERT_GT(pumpUntilDone(reload), 0);
    // The same pointer comes back, so the asset was served from the cache and not decoded a second
    // time.
    EXPECT_EQ(reload->result(), keptAsset);
}

TEST_F(ResourcesTest, DecodesPngToRgbaPixels) {
    // The source stores its channels in another order than the RGBA expected below. All four
    // values of each colour differ, so a swapped channel cannot go unnoticed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 20, 30, 255));
    // One pixel at x 2, y 1, the bottom right corner. SDL_FillRect writes the colour without
    // blending, so the alpha of 128 is stored as it is.
    SDL_Rect corner{2, 1, 1, 1};
    SDL_FillRect(surface, &corner, SDL_MapRGBA(surface->format, 200, 100, 50, 128));
    fs::create_directories(root() / "img/hammerSkin");
    ASSERT_EQ(IMG_SavePNG(surface, (root() / "img/hammerSkin/skin0.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);

    auto request = resources->load<ImageAsset>("img/hammerSkin/skin0");
    ASSERT_GT(pumpUntilDone(request), 0);
    ASSERT_TRUE(request->result()) << request->error();
    const ImageAsset& image = *request->result();
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    ASSERT_EQ(image.pixels.size(), 3u * 2u * 4u);
    // Rows follow each other without padding, four bytes to a pixel. Pixel (2, 1) starts at (1 * 3
    // + 2) * 4 = 20, the last four of the 24 bytes.
    auto at = [&](int x, int y) {
        const uint8_t* p = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(at(2, 0), (std::array<int, 4>{10, 20, 30, 255}));
    // The colour comes back as 200, 100, 50 at half alpha, so pixels are not premultiplied;
    // otherwise the red would be about 100. Comparing this pixel with (2, 0) also catches rows in
    // the wrong order.
    EXPECT_EQ(at(2, 1), (std::array<int, 4>{200, 100, 50, 128}));
}

TEST_F(ResourcesTest, RendersSvgAtItsOwnOrTheRequestedSize) {
    // Left half red, right half opaque blue.
    write("img/sprite/flag.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"4\" viewBox=\"0 0 8 4\">"
          "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ff0000\"/>"
          "<rect x=\"4\" y=\"0\" width=\"4\" height=\"4\" fill=\"#0000ff\"/></svg>");

    struct Case {
        LoadOptions options;
        int width;
        int height;
    };
    // Without options the picture keeps its own 8 by 4. A side given as 0 follows from the other
    // by the aspect ratio: a width of 40 gives a height of 40 * 4 / 8 = 20, and a height of 2
    // gives a width of 2 * 8 / 4 = 4.
    const Case cases[] = {{{}, 8, 4}, {{32, 16}, 32, 16}, {{40, 0}, 40, 20}, {{0, 2}, 4, 2}};
    std::vector<std::shared_ptr<engine::ResourceRequest<ImageAsset>>> requests;
    for (const Case& c : cases) requests.push_back(resources->load<ImageAsset>("img/sprite/flag", c.options));
    ASSERT_GT(pumpUntil([&] {
                  for (auto& r : requests)
                      if (!r->done()) return false;
                  return true;
              }),
              0);

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].width);
        ASSERT_TRUE(requests[i]->result()) << requests[i]->error();
        const ImageAsset& image = *requests[i]->result();
        EXPECT_EQ(image.width, cases[i].width);
        EXPECT_EQ(image.height, cases[i].height);
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width * image.height * 4));
        // Samples the middle row at a quarter and at three quarters of the width, away from the
        // edge between the colours, where scaling may blend them. At 8 by 4 this is row 2 with
        // columns 2 and 6, so the bytes start at 72 and 88.
        const size_t left = static_cast<size_t>((image.height / 2 * image.width + image.width / 4) * 4);
        const size_t right = static_cast<size_t>((image.height / 2 * image.width + image.width * 3 / 4) * 4);
        EXPECT_EQ(
            (std::array<int, 4>{image.pixels[left], image.pixels[left + 1], image.pixels[left + 2], image.pixels[left + 3]}),
            (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ((std::array<int, 4>{image.pixels[right], image.pixels[right + 1], image.pixels[right + 2],
                                      image.pixels[right + 3]}),
                  (std::array<int, 4>{0, 0, 255, 255}));
    }
    // Each size is its own asset.
    EXPECT_EQ(resources->cachedCount(), std::size(cases));
}

TEST_F(ResourcesTest, ALaterModuleRegistersItsOwnTypeDecodedOffTheMainThread) {
    // Asking about a type that was not registered is allowed: the answers are false and an empty
    // name, not an exception.
    EXPECT_FALSE(resources->hasType<PairAsset>());
    EXPECT_EQ(resources->typeName<PairAsset>(), "");
    resources->registerType<PairAsset>(
        "PairAsset", {".pair"}, [](const Resources::Bytes& bytes, const fs::path&) -> std::shared_ptr<PairAsset> {
            const std::string text(bytes.begin(), bytes.end());
            const size_t comma = text.find(',');
            // An exception thrown by a decoder does not escape from the loader thread or from
            // pump(); it fails that one request, and its message becomes part of error().
            if (comma == std::string::npos) throw std::runtime_error("no comma");
            return std::make_shared<PairAsset>(
                PairAsset{text.substr(0, comma), text.substr(comma + 1), std::this_thread::get_id()});
        });
    EXPECT_TRUE(resources->hasType<PairAsset>());
    EXPECT_EQ(resources->typeName<PairAsset>(), "PairAsset");
    EXPECT_EQ(resources->typeName<TextAsset>(), "TextAsset");
    EXPECT_EQ(resources->typeName<BytesAsset>(), "BytesAsset");
    EXPECT_EQ(resources->typeName<ImageAsset>(), "ImageAsset");

    write("audio/sound/pair.pair", "left,right");
    write("audio/sound/broken.pair", "no separator");
    // The text has a comma and would decode, but .json is not among the extensions of the type.
    // The single load therefore fails, and loadAll does not list the file.
    write("audio/sound/plain.json", "a,b");
    auto good = resources->load<PairAsset>("audio/sound/pair");
    auto thrown = resources->load<PairAsset>("audio/sound/broken");
    auto otherType = resources->load<PairAsset>("audio/sound/plain");
    auto all = resources->loadAll<PairAsset>("audio/sound");
    ASSERT_GT(pumpUntil([&] { return good->done() && thrown->done() && otherType->done() && all->done(); }), 0);

    ASSERT_TRUE(good->result()) << good->error();
    EXPECT_EQ(good->result()->left, "left");
    EXPECT_EQ(good->result()->right, "right");
    // The test's own thread calls pump(), so a different id proves that the decoder ran on a
    // loader thread.
    EXPECT_NE(good->result()->decodedOn, std::this_thread::get_id());
    EXPECT_TRUE(thrown->failed());
    EXPECT_NE(thrown->error().find("no comma"), std::string::npos) << thrown->error();
    EXPECT_TRUE(otherType->failed());
    ASSERT_TRUE(all->result());
    ASSERT_EQ(all->result()->size(), 1u);
    // The single load and the folder load were started in the same frame, yet both end up with one
    // shared asset.
    EXPECT_EQ(all->result()->front().asset, good->result());
}

// The browser page has no loader threads: the main thread reads and decodes in the pump after the
// load, and what a completion starts waits for the pump after that, as with threads.
TEST_F(ResourcesTest, WithoutLoaderThreadsThePumpAfterTheLoadReadsAndDecodesOnTheMainThread) {
    // The second argument is the number of loader threads. The store made by SetUp() is destroyed
    // here, so PairAsset is registered on the new one.
    resources = std::make_unique<Resources>(root(), 0);
    resources->registerType<PairAsset>(
        "PairAsset", {".pair"}, [](const Resources::Bytes& bytes, const fs::path&) -> std::shared_ptr<PairAsset> {
            const std::string text(bytes.begin(), bytes.end());
            const size_t comma = text.find(',');
            if (comma == std::string::npos) throw std::runtime_error("no comma");
            return std::make_shared<PairAsset>(
                PairAsset{text.substr(0, comma), text.substr(comma + 1), std::this_thread::get_id()});
        });
    write("p/a.pair", "left,right");
    write("p/broken.pair", "no separator");
    write("b.txt", "second");

    std::shared_ptr<engine::ResourceRequest<TextAsset>> started;
    auto pair = resources->load<PairAsset>("p/a");
    auto broken = resources->load<PairAsset>("p/broken");
    auto all = resources->loadAll<PairAsset>("p");
    pair->then([&](const std::shared_ptr<const PairAsset>&) { started = resources->load<TextAsset>("b"); });
    EXPECT_FALSE(pair->done());

    // A plain pump instead of the waiting loop: with no threads, this one call has to read, decode
    // and complete all three requests.
    resources->pump();
    ASSERT_TRUE(pair->done());
    ASSERT_TRUE(pair->result()) << pair->error();
    EXPECT_EQ(pair->result()->left, "left");
    EXPECT_EQ(pair->result()->decodedOn, std::this_thread::get_id());
    EXPECT_TRUE(broken->failed());
    EXPECT_NE(broken->error().find("no comma"), std::string::npos) << broken->error();
    ASSERT_TRUE(all->done());
    ASSERT_TRUE(all->result());
    EXPECT_EQ(all->result()->size(), 1u);
    // The callback has run, so the pump reached its completions, but the load it started was not
    // picked up by the same pump.
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->done());

    // waitForLoaders does the waiting work itself rather than wait for threads that are not there.
    resources->waitForLoaders();
    // After waitForLoaders() a single pump must be enough to complete the request.
    resources->pump();
    ASSERT_TRUE(started->done());
    ASSERT_TRUE(started->result());
    EXPECT_EQ(started->result()->text, "second");
    EXPECT_EQ(resources->pendingCount(), 0u);
}

TEST_F(ResourcesTest, AFileOverItsTypesLimitFailsUnreadWithTheLimitInTheReason) {
    // Sparse files: as large as their size says, without costing disk or memory unless read.
    const fs::path big = write("data/big.json", "");
    // One byte over is the smallest size that must be refused, so the test also notices a limit
    // that is off by one.
    fs::resize_file(big, engine::ResourceLimits::TEXT_BYTES + 1);
    fs::resize_file(write("data/model/huge.json", ""), engine::ResourceLimits::TEXT_BYTES + 1);
    write("data/model/small.json", "small");
    // A type's own limit, exceeded by a byte.
    resources->registerType<PairAsset>(
        "PairAsset", {".pair"},
        [](const Resources::Bytes& bytes, const fs::path&) {
            // The decoder makes no check of its own. The limit is the last argument of
            // registerType, counted in bytes, and the store applies it before the decoder is
            // called.
            return std::make_shared<PairAsset>(PairAsset{std::string(bytes.begin(), bytes.end()), {}, {}});
        },
        4);
    // The limit is inclusive: four bytes still load, five are refused.
    write("p/fits.pair", "abcd");
    write("p/over.pair", "abcde");

    auto single = resources->load<TextAsset>("data/big");
    auto folder = resources->loadAll<TextAsset>("data/model");
    auto fits = resources->load<PairAsset>("p/fits");
    auto over = resources->load<PairAsset>("p/over");
    ASSERT_GT(pumpUntil([&] { return single->done() && folder->done() && fits->done() && over->done(); }), 0);

    EXPECT_TRUE(single->failed());
    EXPECT_NE(single->error().find("data/big.json"), std::string::npos) << single->error();
    EXPECT_NE(single->error().find("over the limit of 16 MiB"), std::string::npos) << single->error();
    // The oversized file is left out like one that fails to decode: the request succeeds with the
    // small file and names the large one in error().
    ASSERT_TRUE(folder->result()) << "one file too large does not fail the folder";
    ASSERT_EQ(folder->result()->size(), 1u);
    EXPECT_EQ(folder->result()->front().path, "data/model/small");
    EXPECT_NE(folder->error().find("data/model/huge.json"), std::string::npos) << folder->error();
    ASSERT_TRUE(fits->result()) << fits->error();
    EXPECT_TRUE(over->failed());
    EXPECT_NE(over->error().find("over the limit of 4 bytes"), std::string::npos) << over->error();
}

TEST_F(ResourcesTest, PicturesLargerThanTheImageLimitAreRefusedBeforeDecoding) {
    // A PNG header that claims 100,000 by 100,000 pixels (40 GB decoded) in a few bytes.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // The header contains zero bytes, so both literals are given with their lengths; otherwise the
    // string would end at the first zero.
    png += std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\0\0\0", 13);
    png += std::string(64, '\0');
    write("img/bomb.png", png);
    // A width of 1e30 does not fit in an int, and converting such a value is undefined behaviour
    // in C++, so it has to be checked while it is still a floating-point number.
    write("img/huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e30" height="10"><rect/></svg>)");
    write("img/fine.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect/></svg>)");
    // BM is the signature of a BMP file. A loader that chose its decoder by content alone would
    // take this for another format in spite of the .png name.
    write("img/fake.png", "BM not a png at all, but another kind of picture");

    auto bomb = resources->load<ImageAsset>("img/bomb");
    auto huge = resources->load<ImageAsset>("img/huge");
    auto tooWide = resources->load<ImageAsset>("img/fine", LoadOptions{engine::ResourceLimits::IMAGE_SIDE + 1, 0});
    // Only the height is given. The picture is square, so the width follows as 100,000 too, and
    // the limit must also hold for sizes worked out this way.
    auto derived = resources->load<ImageAsset>("img/fine", LoadOptions{0, 100000});
    auto fake = resources->load<ImageAsset>("img/fake");
    ASSERT_GT(pumpUntil([&] { return bomb->done() && huge->done() && tooWide->done() && derived->done() && fake->done(); }),
              0);
    // The reasons tell the checks apart: the size an SVG states for itself meets a limit of 4096,
    // while a size asked for through LoadOptions meets one of 8192. The table points at the
    // requests, so no ownership is copied.
    const std::pair<const char*, const std::shared_ptr<engine::ResourceRequest<ImageAsset>>*> failed[] = {
        {"100000 by 100000", &bomb},
        {"limit of 4096", &huge},
        {"over the limit of 8192", &tooWide},
        {"over the limit of 8192", &derived},
        {"not a PNG", &fake}};
    for (const auto& [reason, request] : failed) {
        SCOPED_TRACE(reason);
        EXPECT_TRUE((*request)->failed());
        EXPECT_NE((*request)->error().find(reason), std::string::npos) << (*request)->error();
    }
}

TEST_F(ResourcesTest, DestroyingWithPendingRequestsDropsThemWithoutCallbacks) {
    // With forty files, some loads are likely to be still waiting and others already read when the
    // store is destroyed, so the test covers both.
    for (int i = 0; i < 40; ++i) write("bulk/file" + std::to_string(i) + ".txt", std::string(4096, 'x'));
    int calls = 0;
    std::vector<std::shared_ptr<engine::ResourceRequest<TextAsset>>> requests;
    for (int i = 0; i < 40; ++i) {
        requests.push_back(resources->load<TextAsset>("bulk/file" + std::to_string(i)));
        requests.back()->then([&](const std::shared_ptr<const TextAsset>&) { ++calls; });
    }
    requests.push_back(resources->load<TextAsset>("../escape")); // refused, waiting for the next pump
    requests.back()->then([&](const std::shared_ptr<const TextAsset>&) { ++calls; });
    resources.reset();
    EXPECT_EQ(calls, 0);
    // The requests outlive their store and stay unfinished for good. Code that waits for done()
    // must therefore not go on waiting once the store is gone.
    for (auto& request : requests) EXPECT_FALSE(request->done());
}

TEST_F(ResourcesTest, FindsTheDefaultRootBesideTheExecutable) {
    fs::create_directories(temp() / "game/resources");
    fs::create_directories(temp() / "bare");
    EXPECT_EQ(Resources::findDefaultRoot(temp() / "game/voxel-hammer"), temp() / "game/resources");
    // The argument may be the program's path or the folder it stands in; both lead to the same
    // root. The program file itself does not exist here, so the lookup does not depend on it.
    EXPECT_EQ(Resources::findDefaultRoot(temp() / "game"), temp() / "game/resources");
    EXPECT_TRUE(Resources::findDefaultRoot(temp() / "bare/voxel-hammer").empty());
}

TEST_F(ResourcesTest, FindsTheInstalledRootWhenNoneIsBesideTheExecutable) {
    fs::create_directories(temp() / "prefix/bin");
    fs::create_directories(temp() / "prefix/share/game");
    fs::create_directories(temp() / "both/bin/resources");
    fs::create_directories(temp() / "both/share/game");
    const fs::path installed = "../share/game";
    // The installed root is reached through "..", and the result is expected in canonical form,
    // with links resolved. The temporary folder may itself lie behind a link, so the expected path
    // is made canonical too.
    const fs::path prefix = fs::canonical(temp() / "prefix");
    struct Case {
        fs::path executable;
        // Empty when no root is found. In the last row the program stands in share/game, so
        // "../share/game" would mean share/share/game, which does not exist.
        fs::path expected;
    } cases[] = {
        {temp() / "prefix/bin/voxel-hammer", prefix / "share/game"},
        {temp() / "prefix/bin", prefix / "share/game"},
        // A resources folder beside the program wins: a build tree or an unpacked copy.
        {temp() / "both/bin/voxel-hammer", temp() / "both/bin/resources"},
        {temp() / "prefix/share/game/voxel-hammer", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Resources::findDefaultRoot(c.executable, installed), c.expected) << c.executable;
    // Without the second argument only the folder beside the program is tried, so the same program
    // path that found the installed root above now finds nothing.
    EXPECT_TRUE(Resources::findDefaultRoot(temp() / "prefix/bin/voxel-hammer").empty());
}

} // namespace
