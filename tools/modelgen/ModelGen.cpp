// modelgen: writes the building model records of the game from their recipes.
//
//   modelgen RECIPES OUTPUT           one record OUTPUT/<name>.json per recipe RECIPES/<name>.txt
//   modelgen --check RECIPES OUTPUT   write nothing; fail when a record differs from its recipe
//
// A record is {"Blocks":[x,y,z,...],"Size":{"x":W,"y":H,"z":D}}: the voxels layer by layer from the
// ground up, and the extent of the model in cells. Every model must stand on the ground (have
// voxels at y = 0) and have none below it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/modelgen/Recipe.h"

namespace fs = std::filesystem;
using modelgen::Recipe;
using modelgen::Voxel;

namespace {

// Turns a folder of text recipes into JSON model records, or checks that the records on disk still
// match. The recipe files are listed and sorted, then each one is read, parsed, built into voxels
// and serialised to one string. That same string is either written out or compared with the
// existing file, so both modes share one definition of a correct record. A bad recipe is reported
// and counted, and the run goes on to the next, so one run shows the problems of all recipes it
// reaches. The exit code is 0 when nothing failed, 1 on failures and 2 on wrong arguments.
bool readFile(const fs::path& file, std::string& text) {
    // Binary mode keeps line endings untranslated, which the byte-for-byte comparison of the check
    // depends on.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Serialises the voxels in the order given and returns their extent through the three references.
// The extent counts from cell 0, not from the lowest voxel: x from 2 to 4 gives a width of 5. A
// single voxel at the origin gives {"Blocks":[0,0,0],"Size":{"x":1,"y":1,"z":1}} and a newline.
std::string record(const std::vector<Voxel>& voxels, int& width, int& height, int& depth) {
    width = height = depth = 0;
    for (const Voxel& v : voxels) {
        width = std::max(width, v.x + 1);
        height = std::max(height, v.y + 1);
        depth = std::max(depth, v.z + 1);
    }
    std::string out;
    // A rough guess of ten characters per voxel plus the tail; a wrong guess costs only a
    // reallocation.
    out.reserve(voxels.size() * 10 + 64);
    out += "{\"Blocks\":[";
    bool first = true;
    for (const Voxel& v : voxels) {
        if (!first) out += ',';
        first = false;
        out += std::to_string(v.x);
        out += ',';
        out += std::to_string(v.y);
        out += ',';
        out += std::to_string(v.z);
    }
    out += "],\"Size\":{\"x\":" + std::to_string(width) + ",\"y\":" + std::to_string(height) +
           ",\"z\":" + std::to_string(depth) + "}}\n";
    return out;
}

int usage() {
    std::cerr << "usage: modelgen [--check] RECIPES_DIR OUTPUT_DIR\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool check = false;
    // The flag counts only as the first argument. Removing it leaves the same two folders to read
    // in both modes.
    if (!args.empty() && args[0] == "--check") {
        check = true;
        args.erase(args.begin());
    }
    if (args.size() != 2) return usage();
    const fs::path recipes = args[0];
    const fs::path output = args[1];

    std::vector<fs::path> files;
    std::error_code ec;
    // Errors in opening or advancing the listing land in ec and end the loop instead of throwing.
    for (fs::directory_iterator it(recipes, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".txt" && it->is_regular_file()) files.push_back(it->path());
    // Testing ec here also rejects a listing that broke off halfway, so a partial set of recipes
    // is not processed.
    if (ec || files.empty()) {
        std::cerr << "modelgen: no recipes (*.txt) in " << recipes.string() << "\n";
        return 1;
    }
    // Directory order is unspecified; sorting keeps the output and messages in the same order from
    // run to run.
    std::sort(files.begin(), files.end());
    // An existing folder is fine here. The check skips this because it must leave the disk
    // untouched.
    if (!check) fs::create_directories(output);

    int failures = 0;
    size_t models = 0;
    size_t totalVoxels = 0;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        std::string text, error;
        if (!readFile(file, text)) {
            std::cerr << file.string() << ": cannot read\n";
            ++failures;
            continue;
        }
        const auto recipe = Recipe::parse(text, error);
        if (!recipe) {
            std::cerr << file.string() << ": " << error << "\n";
            ++failures;
            continue;
        }
        const std::vector<Voxel> voxels = recipe->build();
        // Has to come before the ground test below, since front() on an empty vector is undefined.
        if (voxels.empty()) {
            std::cerr << file.string() << ": the recipe makes no voxel\n";
            ++failures;
            continue;
        }
        // Sorted by y: the first voxel is the lowest.
        if (voxels.front().y != 0) {
            std::cerr << file.string() << ": the lowest voxel is at y = " << voxels.front().y
                      << "; a building stands on the ground at y = 0\n";
            ++failures;
            continue;
        }
        int width = 0, height = 0, depth = 0;
        const std::string json = record(voxels, width, height, depth);
        const fs::path target = output / (name + ".json");
        if (check) {
            std::string existing;
            if (!readFile(target, existing)) {
                std::cerr << target.string() << ": missing; run modelgen " << recipes.string() << " " << output.string()
                          << "\n";
                ++failures;
            } else if (existing != json) {
                std::cerr << target.string() << ": differs from its recipe " << file.string() << "; run modelgen "
                          << recipes.string() << " " << output.string() << "\n";
                ++failures;
            }
            // Ends the check for this recipe whether it matched or not, so nothing below runs and
            // no model is counted as written.
            continue;
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        // A failed open leaves the stream in a failed state, so this one test catches that as
        // well.
        if (!(out << json)) {
            std::cerr << target.string() << ": cannot write\n";
            ++failures;
            continue;
        }
        ++models;
        totalVoxels += voxels.size();
        std::printf("%-16s %6zu voxels  %3d x %3d x %3d  %7zu bytes\n", name.c_str(), voxels.size(), width, height, depth,
                    json.size());
    }
    // A check that passes prints nothing; its result is the exit code.
    if (!check) std::printf("%zu models written, %zu voxels\n", models, totalVoxels);
    return failures == 0 ? 0 : 1;
}
