// GameContentValidator: the whole check of a resources root that `voxel-hammer --validate` runs.
// It puts together a headless engine with the resource types and component types the game
// registers, so that every file is read and decoded by the game's own decoders, with their
// limits, and reports what they refuse:
//   - the data layer's checks (models, level configuration, tables; data/ContentValidator.h);
//   - every file under the root, decoded as the kind its folder holds (templates, animation
//     clips, sprites and glyph atlases, sounds, materials, particle settings, hammer models);
//   - every template instantiated once, which finds unknown component types and properties,
//     missing sprites and clips, paths to missing nodes and unknown handlers;
//   - the references: each screen's template (with a view at its root), each material, icon and
//     hammer model the configuration names, each sound the game plays, the level's particle
//     settings, and the textures that materials and particle settings name;
//   - the text catalogues (text/<language>.json): each has a text for every key any of them has,
//     with the English text's placeholders, and every key a template or the code names is in one;
//     a template text with words in it that names no key is a warning.
// Each problem is one line naming the file (and the place in it where known) or who names the
// missing resource, with the reason the loader gave.
#pragma once

#include <filesystem>
#include <ostream>

// Writes one line per problem ("error: ..." or "warning: ...") and a closing summary to report.
// Returns the number of errors; 0 means the content is fit to ship.
int validateGameContent(const std::filesystem::path& resourcesRoot, std::ostream& report);
