// FrameLog: the frame-time record the Engine keeps when asked (--frame-log FILE, --frame-summary):
// one line per frame with the wall time of the frame and the time of its phases, and a short
// summary (median, 95th percentile and worst of each phase) at the end. It is how a level is
// measured in the window: every figure is read from the real frame loop.
//
// The file is tab-separated text under one header line starting with "#":
//   frame  time  wall_ms  update_ms  physics_ms  render_ms  swap_ms  idle_ms  steps  drawn  play
// frame is Time::frameCount(); time the frame's game time (Time::time(), seconds); wall_ms the
// time from this frame's start to the next one's (the interval the eye sees); update_ms the
// input, update and end-of-frame work (frame steps 1, 3 and 5); physics_ms the fixed steps (step
// 2); render_ms the drawing, handed to the driver at its end; swap_ms the buffer swap that shows
// the picture drawn the frame before, done right after this frame's fixed steps (the software
// renderer rasterises it meanwhile, so this is what is left to wait); idle_ms the rest of the
// frame spent waiting for the display's rate; steps the fixed steps run; drawn 1 when the frame
// was drawn (and is shown at the next frame's swap), 0 when the picture of the frame before
// stays; play the game's word for what the frame was part of (Engine::setPlayPhase: "aim",
// "swing", "collapse", "start", ...; "-" when the game said nothing), so that a tool can sort
// frames by phase of play. Lines are buffered and written every second of frames and at close,
// so the log costs next to nothing and a killed run loses only its last lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

// What one frame took; milliseconds unless said otherwise.
struct FrameTimes {
    int64_t frame = 0;
    double gameTime = 0; // seconds
    double wallMs = 0;
    double updateMs = 0;
    double physicsMs = 0;
    double renderMs = 0;
    double swapMs = 0;
    double idleMs = 0;
    int fixedSteps = 0;
    bool drawn = false;
    // Static text, never freed: the play phase in force when the frame ended.
    const char* play = "-";
};

class FrameLog {
public:
    // Frames buffered between two writes of the file.
    static constexpr size_t FLUSH_FRAMES = 60;

    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // Starts writing the record to path (replacing the file); false, logged, when it cannot be
    // written. Without a file the log only keeps the figures for summary().
    bool open(const std::string& path);
    bool writing() const { return _file != nullptr; }

    // Adds a finished frame.
    void add(const FrameTimes& times);
    // Writes the buffered lines now.
    void flush();
    size_t frames() const { return _wall.size(); }

    // A few lines: the frames and their rate, then median, p95 and worst of each phase, and the
    // frame the worst wall time came from. Text for people; the file is for tools.
    std::string summary() const;

    // The header line of the file (without its line break).
    static const char* header();
    // The value below which the fraction p (0..1) of values lies, by nearest rank; 0 for none.
    // Reorders values.
    static double percentile(std::vector<float>& values, double p);

private:
    std::FILE* _file = nullptr;
    std::string _buffer;
    size_t _buffered = 0;
    // Every frame's figures, for the summary: wall, update, physics, render, swap, idle.
    std::vector<float> _wall, _update, _physics, _render, _swap, _idle;
    double _totalWallMs = 0;
    int64_t _drawn = 0;
    int64_t _worstFrame = 0;
    float _worstWall = -1;
};

} // namespace engine
