/*
 * Gathers the times of finished frames and turns them into a text log and a closing summary. Each
 * added frame goes into one in-memory list per phase, kept for the whole run, and, while a file is
 * open, also into a text buffer that is written out in batches. The summary reads just the lists
 * and totals, so it works without a file.
 */
#include "engine/app/FrameLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {

FrameLog::~FrameLog() {
    // The last partial batch sits in the log's own string, which fclose knows nothing about, so it
    // must be written first.
    flush();
    if (_file) std::fclose(_file);
}

const char* FrameLog::header() {
    return "# frame\ttime\twall_ms\tupdate_ms\tphysics_ms\trender_ms\tswap_ms\tidle_ms\tsteps\tdrawn\tplay";
}

bool FrameLog::open(const std::string& path) {
    if (_file) std::fclose(_file);
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        Log::error("frame log: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    std::fputs(header(), _file);
    std::fputc('\n', _file);
    // Puts the header on disk at once, so a run that ends before the first batch still leaves a
    // readable file.
    std::fflush(_file);
    return true;
}

void FrameLog::add(const FrameTimes& t) {
    _wall.push_back(static_cast<float>(t.wallMs));
    _update.push_back(static_cast<float>(t.updateMs));
    _physics.push_back(static_cast<float>(t.physicsMs));
    _render.push_back(static_cast<float>(t.renderMs));
    _swap.push_back(static_cast<float>(t.swapMs));
    _idle.push_back(static_cast<float>(t.idleMs));
    _totalWallMs += t.wallMs;
    if (t.drawn) ++_drawn;
    // The worst time starts at -1, so the first frame takes the place even at 0 ms.
    if (t.wallMs > _worstWall) {
        _worstWall = static_cast<float>(t.wallMs);
        _worstFrame = t.frame;
    }
    if (!_file) return;
    char line[224];
    const int n = std::snprintf(line, sizeof line, "%lld\t%.4f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\t%d\t%.24s\n",
                                static_cast<long long>(t.frame), t.gameTime, t.wallMs, t.updateMs, t.physicsMs, t.renderMs,
                                t.swapMs, t.idleMs, t.fixedSteps, t.drawn ? 1 : 0, t.play ? t.play : "-");
    // snprintf returns the length the full text needs, which can exceed the array; the cap keeps
    // the append within the 223 characters that fit before the terminator.
    if (n > 0) _buffer.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
    if (++_buffered >= FLUSH_FRAMES) flush();
}

void FrameLog::flush() {
    if (!_file || _buffer.empty()) return;
    std::fwrite(_buffer.data(), 1, _buffer.size(), _file);
    std::fflush(_file);
    _buffer.clear();
    _buffered = 0;
}

double FrameLog::percentile(std::vector<float>& values, double p) {
    if (values.empty()) return 0;
    // Nearest rank: the smallest value with at least the fraction p of all values at or below it.
    const double rank = std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(values.size()));
    // Turns the 1-based rank into an index: of 10 values, p 0.95 gives rank 10, index 9, and p 0.5
    // gives index 4. Rank 0, from p 0, is raised to 1 so the subtraction cannot wrap.
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(std::max(rank, 1.0)) - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

std::string FrameLog::summary() const {
    char line[160];
    std::string text;
    const double seconds = _totalWallMs / 1000.0;
    std::snprintf(line, sizeof line, "frames: %zu in %.2f s (%.1f a second), %lld drawn\n", _wall.size(), seconds,
                  seconds > 0 ? static_cast<double>(_wall.size()) / seconds : 0.0, static_cast<long long>(_drawn));
    text += line;
    text += "phase        median     p95   worst (ms)\n";
    const std::pair<const char*, const std::vector<float>*> phases[] = {
        {"wall", &_wall},     {"update", &_update}, {"physics", &_physics},
        {"render", &_render}, {"swap", &_swap},     {"idle", &_idle},
    };
    for (const auto& [name, values] : phases) {
        // percentile reorders its input, and the lists must stay in frame order, so it works on a
        // copy.
        std::vector<float> copy = *values;
        const double worst = copy.empty() ? 0.0 : *std::max_element(copy.begin(), copy.end());
        const double median = percentile(copy, 0.5), p95 = percentile(copy, 0.95);
        std::snprintf(line, sizeof line, "%-10s %8.2f %7.2f %7.2f\n", name, median, p95, worst);
        text += line;
    }
    if (!_wall.empty()) {
        std::snprintf(line, sizeof line, "worst frame: %lld (%.2f ms)\n", static_cast<long long>(_worstFrame),
                      static_cast<double>(_worstWall));
        text += line;
    }
    return text;
}

} // namespace engine
