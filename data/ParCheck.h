// ParCheck: holds the content to the par table of the difficulty report (docs/difficulty-par.txt,
// written by scripts/difficulty-report): the fewest swings the solver found for each level. A
// level whose par exceeds the swings it grants cannot be won as the solver plays it, so
// `voxel-hammer --validate --par FILE` warns about it; a level the solver cleared none of
// (par 0) or that the table does not list is warned about too, as the report is then out of date.
//
// Table format: one "level swings par" line per level (whole numbers; swings as the report saw
// them, for the reader); blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "data/LevelMap.pb.h"

struct ParEntry {
    int32_t level = 0;
    int32_t swings = 0;
    int32_t par = 0;
};

// Reads the table. False, with the line number and what is wrong in error, on a line that is not
// three whole numbers (level from 1, swings and par from 0).
bool readParTable(std::istream& in, std::vector<ParEntry>& out, std::string& error);

// Writes one "warning: ..." line per level of map whose par is missing, 0 or above its swings.
// Returns the number of warnings.
int checkPar(const LevelMap& map, const std::vector<ParEntry>& table, std::ostream& report);
