// ContentValidator: checks the game's content the way the game loads it, through the resource
// loader from a resources root: every building model record, the level configuration and the
// tables in it, and the resource paths they name. Run by `voxel-hammer --validate` and by the
// tests on the shipped content.
//
// Errors are content the game cannot play as meant: a model record that does not parse, two
// models with one name, a model without voxels or with none on the ground (y = 0), no levels, a
// level whose model is missing or whose type is unknown, a level without swings or hit points, a
// diamond level whose lowest reward is above its highest, an empty table, an unknown reward or
// skin type, two skins with one id, no skin 0 (new players start with it). Warnings are content
// that works but looks unintended (parts of a model that touch nothing grounded, repeated or
// partial positions, two levels with one number, prizes of nothing), and asset paths (materials,
// icons, hammer models) that do not resolve yet.
#pragma once

#include <filesystem>
#include <ostream>

// Writes one line per problem ("error: ..." or "warning: ...") and a closing summary to report.
// Returns the number of errors; 0 means the content is fit to ship.
int validateContent(const std::filesystem::path& resourcesRoot, std::ostream& report);
