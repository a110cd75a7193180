// Recipe: a voxel building described as a list of shapes, one per line, that add voxels or cut
// them away in the order written. modelgen reads one recipe per building from content/models.
//
//   # comment (also after a line's shape)
//   add box      X0 Y0 Z0 X1 Y1 Z1       cells from corner to corner, both included
//   add cylinder CX CZ R Y0 Y1           upright; a cell is in when its centre lies within R + 0.5
//   add cylx     CY CZ R X0 X1           lying along x (tunnels, vaults)
//   add cylz     CX CY R Z0 Z1           lying along z (arches seen from the front)
//   add sphere   CX CY CZ R
//   add dome     CX CY CZ R              the upper half of a sphere, from CY up
//   add cone     CX CZ R Y0 Y1           radius R at Y0 narrowing to a point at Y1
//   add pyramid  X0 Z0 X1 Z1 Y0 [STEP]   stepped: the layer shrinks by one cell on each side every STEP layers
//   add gablex   X0 Z0 X1 Z1 Y0          a pitched roof with its ridge along x
//   add gablez   X0 Z0 X1 Z1 Y0          ridge along z
//   add crenels  X0 Z0 X1 Z1 Y H         merlons on every other cell of the rectangle's rim, H high
//   add text     X Y Z DEPTH SCALE "WORD" 5 x 7 letters along x from (X, Y), DEPTH deep along z
// "cut" in place of "add" removes the cells of the shape. Centres and radii may be fractional
// (a centre at 3.5 gives an even diameter); corners and heights are whole numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modelgen {

struct Voxel {
    int x = 0;
    int y = 0;
    int z = 0;
};

class Recipe {
public:
    // Reads a recipe. On a fault returns nothing and sets error to "line N: what is wrong".
    static std::optional<Recipe> parse(std::string_view text, std::string& error);

    // Applies the shapes in order. The result is sorted by y, then z, then x (layer by layer,
    // the way the building is revealed) and moved so that its smallest x and z are 0; y is kept.
    std::vector<Voxel> build() const;

private:
    struct Step {
        bool add = true;
        std::string shape;
        std::vector<double> numbers;
        std::string word; // the text shape's letters
    };
    std::vector<Step> _steps;
};

} // namespace modelgen
