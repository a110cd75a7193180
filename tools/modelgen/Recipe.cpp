/*
 * Turns recipe text into a sorted list of voxels in two stages. Recipe::parse checks each line and
 * keeps it as a step, stopping at the first fault; Recipe::build then replays the steps in order
 * on one shared set of cells. Each step wraps that set in a Grid that either inserts or erases, so
 * the same drawing functions serve both add and cut. Those functions rely on parse having refused
 * a pyramid STEP below 1 and letters without a glyph.
 */
#include "tools/modelgen/Recipe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "tools/modelgen/Glyphs.h"

namespace modelgen {

namespace {

// Numbers each shape takes: at least min, at most max.
struct Arity {
    size_t min;
    size_t max;
};

// A new shape needs an entry here and a branch in build: a name known only here would parse and
// then draw nothing. If it starts with centres or radii, fractionalNumbers must know it too. The
// pyramid's range of 5 to 6 makes its STEP optional.
const std::map<std::string, Arity, std::less<>>& shapes() {
    static const std::map<std::string, Arity, std::less<>> table = {
        {"box", {6, 6}},    {"cylinder", {5, 5}}, {"cylx", {5, 5}},    {"cylz", {5, 5}},
        {"sphere", {4, 4}}, {"dome", {4, 4}},     {"cone", {5, 5}},    {"pyramid", {5, 6}},
        {"gablex", {5, 5}}, {"gablez", {5, 5}},   {"crenels", {6, 6}}, {"text", {5, 5}},
    };
    return table;
}

// Cells are kept ordered by (y, z, x): the order of the written record.
using Key = std::tuple<int, int, int>;

// Adding a cell twice or cutting one that is absent changes nothing, so shapes may overlap freely.
// It holds a reference, so the set must outlive it.
class Grid {
public:
    explicit Grid(bool add, std::set<Key>& cells) : _add(add), _cells(cells) {}
    void set(int x, int y, int z) {
        if (_add) {
            _cells.emplace(y, z, x);
        } else {
            _cells.erase(Key{y, z, x});
        }
    }

private:
    bool _add;
    std::set<Key>& _cells;
};

int lo(double a, double b) { return static_cast<int>(std::floor(std::min(a, b))); }
int hi(double a, double b) { return static_cast<int>(std::ceil(std::max(a, b))); }
// Compares squares, so no root is needed. With r = 2 the limit is 6.25: an offset of (2, 1) gives
// 5 and is in, (2, 2) gives 8 and is out.
bool within(double d2, double r) { return d2 <= (r + 0.5) * (r + 0.5); }

void box(Grid& g, int x0, int y0, int z0, int x1, int y1, int z1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int z = std::min(z0, z1); z <= std::max(z0, z1); ++z)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) g.set(x, y, z);
}

// A disc of radius r around (ca, cb) in the plane of two axes, for every c along the third.
template <class Set>
void disc(double ca, double cb, double r, int c0, int c1, Set set) {
    // The scan reaches r + 1 to each side, rounded outwards, which covers the r + 0.5 that within
    // accepts. The callback gets (a, b, c) with c the axis the disc is repeated along; the caller
    // maps these to x, y and z.
    for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
        for (int b = lo(cb - r - 1, cb + r + 1); b <= hi(cb - r - 1, cb + r + 1); ++b)
            for (int a = lo(ca - r - 1, ca + r + 1); a <= hi(ca - r - 1, ca + r + 1); ++a)
                if (within((a - ca) * (a - ca) + (b - cb) * (b - cb), r)) set(a, b, c);
}

void sphere(Grid& g, double cx, double cy, double cz, double r, bool upperHalfOnly) {
    const int r0 = static_cast<int>(std::ceil(r + 1));
    for (int y = lo(cy - r0, cy); y <= hi(cy, cy + r0); ++y) {
        // A dome centred at y = 3.5 starts at layer 4.
        if (upperHalfOnly && y < cy) continue;
        for (int z = lo(cz - r0, cz); z <= hi(cz, cz + r0); ++z)
            for (int x = lo(cx - r0, cx); x <= hi(cx, cx + r0); ++x) {
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz);
                if (within(d2, r)) g.set(x, y, z);
            }
    }
}

// One disc per layer, its radius falling linearly: r = 4 from y0 = 0 to y1 = 4 gives 4, 3, 2, 1,
// 0. With y1 below y0 the point faces down. A single layer keeps the full radius, which also
// avoids dividing by a zero span.
void cone(Grid& g, double cx, double cz, double r, int y0, int y1) {
    const int span = std::abs(y1 - y0);
    const int dir = y1 >= y0 ? 1 : -1;
    for (int k = 0; k <= span; ++k) {
        const double rr = span == 0 ? r : r * (span - k) / span;
        disc(cx, cz, rr, y0 + dir * k, y0 + dir * k, [&](int x, int z, int y) { g.set(x, y, z); });
    }
}

// The inset grows by one every step layers until the sides cross. A base of 0 to 4 both ways with
// step 2 gives two layers each of 5 x 5, 3 x 3 and 1 x 1; inset 3 would run from 3 to 1, so the
// loop ends.
void pyramid(Grid& g, int x0, int z0, int x1, int z1, int y0, int step) {
    int ax = std::min(x0, x1), bx = std::max(x0, x1), az = std::min(z0, z1), bz = std::max(z0, z1);
    for (int y = y0;; ++y) {
        const int inset = (y - y0) / step;
        if (ax + inset > bx - inset || az + inset > bz - inset) break;
        box(g, ax + inset, y, az + inset, bx - inset, y, bz - inset);
    }
}

// A pitched roof: layers shrink across the ridge's axis only.
void gable(Grid& g, int x0, int z0, int x1, int z1, int y0, bool ridgeAlongX) {
    // The width across the ridge decides the height: 0 to 4 gives three layers and a ridge one
    // cell wide, 0 to 3 gives two layers and a ridge two cells wide.
    int ax = std::min(x0, x1), bx = std::max(x0, x1), az = std::min(z0, z1), bz = std::max(z0, z1);
    for (int k = 0;; ++k) {
        if (ridgeAlongX) {
            if (az + k > bz - k) break;
            box(g, ax, y0 + k, az + k, bx, y0 + k, bz - k);
        } else {
            if (ax + k > bx - k) break;
            box(g, ax + k, y0 + k, az, bx - k, y0 + k, bz);
        }
    }
}

void crenels(Grid& g, int x0, int z0, int x1, int z1, int y, int h) {
    int ax = std::min(x0, x1), bx = std::max(x0, x1), az = std::min(z0, z1), bz = std::max(z0, z1);
    for (int z = az; z <= bz; ++z)
        for (int x = ax; x <= bx; ++x) {
            const bool rim = x == ax || x == bx || z == az || z == bz;
            // x + z changes by one with each step along the rim, so merlons and gaps alternate
            // around corners too. The parity comes from the recipe's coordinates, not from the
            // rectangle's corner: a rim starting at (1, 0) starts with a gap. Negative sums work,
            // as an even one still leaves 0.
            if (rim && (x + z) % 2 == 0)
                for (int k = 0; k < h; ++k) g.set(x, y + k, z);
        }
}

void text(Grid& g, int x, int y, int z, int depth, int scale, const std::string& word) {
    for (size_t i = 0; i < word.size(); ++i) {
        const auto* rows = glyph(word[i]);
        for (int row = 0; row < GLYPH_HEIGHT; ++row)
            for (int col = 0; col < GLYPH_WIDTH; ++col) {
                if ((*rows)[static_cast<size_t>(row)][static_cast<size_t>(col)] != '#') continue;
                // Each letter advances by its width plus one blank column, all scaled: with
                // letters 5 wide and scale 2, the second starts 12 cells after the first. Glyph
                // rows run from the top down while y grows upwards, hence the reversed row below.
                const int px = x + (static_cast<int>(i) * (GLYPH_WIDTH + 1) + col) * scale;
                const int py = y + (GLYPH_HEIGHT - 1 - row) * scale;
                box(g, px, py, z, px + scale - 1, py + scale - 1, z + depth - 1);
            }
    }
}

// The whole token must be consumed, so "3x" is refused. from_chars also accepts "inf" and "nan",
// which the last test turns away.
bool parseNumber(std::string_view token, double& out) {
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// How many leading numbers of a shape are centres or radii, which may be fractional.
size_t fractionalNumbers(std::string_view shape) {
    if (shape == "sphere" || shape == "dome") return 4;
    if (shape == "cylinder" || shape == "cylx" || shape == "cylz" || shape == "cone") return 3;
    return 0;
}

// The bound keeps the value well inside int, so build's cast is exact.
bool isWhole(double v) { return std::floor(v) == v && std::abs(v) < 1e6; }

} // namespace

std::optional<Recipe> Recipe::parse(std::string_view text, std::string& error) {
    Recipe recipe;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        Step step;
        // The text shape's word is quoted and may hold a '#', so take it out before comments.
        const size_t quote = line.find('"');
        if (quote != std::string::npos) {
            const size_t close = line.find('"', quote + 1);
            if (close == std::string::npos) return fail("a quote is not closed");
            step.word = line.substr(quote + 1, close - quote - 1);
            // The placeholder has spaces around it so that it is read as a token of its own even
            // when the quotes touch a number.
            line = line.substr(0, quote) + " \"\" " + line.substr(close + 1);
        }
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);

        std::istringstream words(line);
        std::string verb;
        // Blank lines and lines holding only a comment add no step but still count in the line
        // numbers of errors.
        if (!(words >> verb)) continue;
        if (verb != "add" && verb != "cut") return fail("expected add or cut, found \"" + verb + "\"");
        step.add = verb == "add";
        if (!(words >> step.shape)) return fail("a shape is missing after " + verb);
        auto arity = shapes().find(step.shape);
        if (arity == shapes().end()) return fail("unknown shape \"" + step.shape + "\"");
        bool quoted = false;
        for (std::string token; words >> token;) {
            if (token == "\"\"") {
                quoted = true;
                continue;
            }
            double value = 0.0;
            if (!parseNumber(token, value)) return fail("\"" + token + "\" is not a number");
            step.numbers.push_back(value);
        }
        const size_t count = step.numbers.size();
        if (count < arity->second.min || count > arity->second.max)
            return fail(step.shape + " takes " + std::to_string(arity->second.min) +
                        (arity->second.max != arity->second.min ? " or " + std::to_string(arity->second.max) : "") +
                        " numbers, found " + std::to_string(count));
        if (step.shape == "text") {
            if (!quoted) return fail("text needs its word in double quotes");
            // text() dereferences the glyph of each letter without a test, so a missing one has to
            // be caught here.
            for (char c : step.word)
                if (!glyph(c)) return fail(std::string("the font has no letter '") + c + "'");
        } else if (quoted) {
            return fail("only text takes a quoted word");
        }
        // Numbers that name cells (corners, heights, extents along an axis) must be whole; centres
        // and radii may fall between cells.
        const size_t fractional = fractionalNumbers(step.shape);
        // For a cylinder the first three numbers are exempt and numbers 4 and 5 are checked; for a
        // sphere nothing is left to check.
        for (size_t i = fractional; i < count; ++i) {
            if (!isWhole(step.numbers[i]))
                return fail(step.shape + ": number " + std::to_string(i + 1) + " must be a whole number");
        }
        // A STEP of 0 would divide by zero in pyramid, and a negative one would widen the layers
        // instead of ending the loop.
        if (step.shape == "pyramid" && count == 6 && step.numbers[5] < 1) return fail("pyramid: STEP must be 1 or more");
        if (step.shape == "text" && (step.numbers[3] < 1 || step.numbers[4] < 1))
            return fail("text: DEPTH and SCALE must be 1 or more");
        recipe._steps.push_back(std::move(step));
    }
    return recipe;
}

std::vector<Voxel> Recipe::build() const {
    std::set<Key> cells;
    for (const Step& step : _steps) {
        Grid g(step.add, cells);
        const auto& n = step.numbers;
        const auto i = [&](size_t k) { return static_cast<int>(n[k]); };
        if (step.shape == "box") {
            box(g, i(0), i(1), i(2), i(3), i(4), i(5));
        } else if (step.shape == "cylinder") {
            // The lambda's parameter order places the disc: its third parameter is the axis of the
            // extent, here y, then x for cylx and z for cylz.
            disc(n[0], n[1], n[2], i(3), i(4), [&](int x, int z, int y) { g.set(x, y, z); });
        } else if (step.shape == "cylx") {
            disc(n[0], n[1], n[2], i(3), i(4), [&](int y, int z, int x) { g.set(x, y, z); });
        } else if (step.shape == "cylz") {
            disc(n[0], n[1], n[2], i(3), i(4), [&](int x, int y, int z) { g.set(x, y, z); });
        } else if (step.shape == "sphere" || step.shape == "dome") {
            sphere(g, n[0], n[1], n[2], n[3], step.shape == "dome");
        } else if (step.shape == "cone") {
            cone(g, n[0], n[1], n[2], i(3), i(4));
        } else if (step.shape == "pyramid") {
            pyramid(g, i(0), i(1), i(2), i(3), i(4), n.size() > 5 ? i(5) : 1);
        } else if (step.shape == "gablex" || step.shape == "gablez") {
            gable(g, i(0), i(1), i(2), i(3), i(4), step.shape == "gablex");
        } else if (step.shape == "crenels") {
            crenels(g, i(0), i(1), i(2), i(3), i(4), i(5));
        } else if (step.shape == "text") {
            text(g, i(0), i(1), i(2), i(3), i(4), step.word);
        }
    }
    std::vector<Voxel> voxels;
    voxels.reserve(cells.size());
    // The smallest x and z can lie in any layer, so they are found in a full pass before anything
    // is moved. The first cell seeds them; starting from 0 would leave a building that begins at x
    // = 4 where it is. Taking the same amount off every cell keeps the set's order.
    int minX = 0, minZ = 0;
    bool first = true;
    for (const auto& [y, z, x] : cells) {
        minX = first ? x : std::min(minX, x);
        minZ = first ? z : std::min(minZ, z);
        first = false;
    }
    for (const auto& [y, z, x] : cells) voxels.push_back({x - minX, y, z - minZ});
    return voxels;
}

} // namespace modelgen
