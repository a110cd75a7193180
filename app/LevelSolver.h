// LevelSolver: a level designer's tool (--solve LEVEL) that looks for the aim points clearing a
// level in the fewest swings, or breaking the most boxes when none clears it, by playing the real
// level scene headless. Every try builds a fresh engine with a fresh store (same seed, same frame
// time, same physics) and replays the chosen swings from the level's start: the game repeats
// itself exactly that way, while a building restarted inside one engine would not (the physics
// keeps the history of the loose boxes it has seen).
//
// The search is greedy over swings with a look ahead: for the next swing it tries up to `tries`
// aim points (the foot of the fullest strip, as a player cutting at the ground aims, then the
// ground box nearest the camera and a box halfway up, per column of the building, evenly spread
// over its width), plays the level out from each by cutting at the ground, and keeps the one
// whose play ends best (cleared in the fewest swings, else the fewest boxes standing), until no
// candidate improves on playing out from there. The best play seen is the answer, an upper bound on the true fewest swings. A last replay of its swings
// gives the figures it reports, so what it prints is what the game does.
//
//   LevelSolver::Options o;  o.resources = root;  o.level = 5;  o.grades = {1, 0, 0};
//   LevelSolver::Solution s = LevelSolver::solve(o);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct CommandLine;

class LevelSolver {
public:
    struct Options {
        std::filesystem::path resources;
        // Level number, as shown to the player.
        int level = 1;
        // Grades of the power, size and gold upgrades the hammer plays with.
        std::array<int32_t, 3> grades{0, 0, 0};
        // Aim points tried per swing.
        int tries = 24;
        uint32_t seed = 1;
        // The screen the cameras project onto (the game's headless default).
        int screenWidth = 1080;
        int screenHeight = 1920;
    };

    struct Swing {
        // Screen point struck (pixels, bottom-left origin), as SceneLevel::breakBuilding takes it.
        glm::vec2 aim{0.0f};
        int broken = 0;
        int standing = 0;
        bool missed = false;
    };

    // One play of the level from its start.
    struct Replay {
        // Empty when the level played as asked; otherwise what went wrong.
        std::string error;
        int boxesTotal = 0;
        int swingsGiven = 0;
        std::vector<Swing> swings;
        // The aim points worth trying for the swing after the given aims (when asked for and the
        // level was neither cleared nor out of swings there).
        std::vector<glm::vec2> candidates;
        // Swings that took the given aims; those after them were played out.
        int given = 0;
        bool cleared() const { return boxesTotal > 0 && !swings.empty() && swings.back().standing == 0; }
        int standing() const { return swings.empty() ? boxesTotal : swings.back().standing; }
    };

    struct Solution {
        std::string error;
        Replay best;
        // Plays of the level the search took, and its wall-clock time.
        int replays = 0;
        double seconds = 0;
        // Aim points left aside because their play went wrong (a swing that never ended), and
        // what the first of them reported.
        int stalls = 0;
        std::string stallNote;
    };

    // Plays the level from its start with the given aims, one swing each, while swings and
    // boxes last; with wantCandidates, lists the aim points for the swing after them; with
    // rollOut, plays on to the end at the foot of the fullest strip.
    static Replay replay(const Options& options, const std::vector<glm::vec2>& aims, bool wantCandidates,
                         bool rollOut = false);
    static Solution solve(const Options& options);
    // Prints the solution: per swing the aim and the boxes broken, then a summary line.
    static void print(const Options& options, const Solution& solution, std::ostream& out);
};

// --solve: solves the level the command line names and prints it; the program's exit status.
int runSolve(const CommandLine& cl, const std::filesystem::path& resources, std::ostream& out);
