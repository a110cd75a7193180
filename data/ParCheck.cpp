/*
 * Turns par table text into entries, then holds a level map against them; the swings compared are
 * the map's own, the table's column is only range-checked.
 */
#include "data/ParCheck.h"

#include <map>
#include <sstream>

bool readParTable(std::istream& in, std::vector<ParEntry>& out, std::string& error) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        // Skipped lines still count, so the number in an error matches the file.
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        ParEntry entry;
        std::string rest;
        // A fraction fails as a fourth field would: "3 5 4.5" gives par 4 and leaves ".5" for
        // rest.
        if (!(fields >> entry.level >> entry.swings >> entry.par) || (fields >> rest) || entry.level < 1 ||
            entry.swings < 0 || entry.par < 0) {
            error = "line " + std::to_string(number) + ": expected \"level swings par\" (whole numbers), not \"" + line +
                    "\"";
            // Entries from earlier lines stay in out.
            return false;
        }
        out.push_back(entry);
    }
    return true;
}

int checkPar(const LevelMap& map, const std::vector<ParEntry>& table, std::ostream& report) {
    std::map<int32_t, int32_t> par;
    // A level listed twice keeps its last par.
    for (const ParEntry& e : table) par[e.level] = e.par;
    int warnings = 0;
    for (const ProtoLevel& level : map.levels()) {
        const std::string who = "level " + std::to_string(level.level());
        const auto it = par.find(level.level());
        if (it == par.end()) {
            report << "warning: " << who << ": the par table has no par for it\n";
        } else if (it->second == 0) {
            // Tested before the comparison below, where 0 > 5 would let the level pass.
            report << "warning: " << who << ": the solver cleared it in none of its " << level.hammercount() << " swings\n";
        } else if (it->second > level.hammercount()) {
            report << "warning: " << who << ": par " << it->second << " exceeds its " << level.hammercount() << " swings\n";
        } else {
            // Par may equal the swings: 5 of 5 passes, 6 of 5 warns.
            continue;
        }
        ++warnings;
    }
    return warnings;
}
