// FramePacer: keeps a windowed game at the display's rate when the buffer swap does not wait for
// it (a software renderer, a virtual display, vsync refused): after each frame the Engine asks
// how long to wait and sleeps that long, so a game at rest uses a fraction of a core instead of
// drawing as fast as the machine allows. Waiting only tops a frame up to one refresh period
// (counted on a steady cadence, see paceFrom); a frame that is late already waits for nothing, and a swap that does wait
// for the display leaves nothing to top up. Headless runs are never paced.
#pragma once

namespace engine {

class FramePacer {
public:
    // The rate assumed when the display does not say.
    static constexpr double DEFAULT_REFRESH_HZ = 60.0;

    // The refresh rate to pace at: the display's when it reports one (hertz, as SDL gives it),
    // DEFAULT_REFRESH_HZ when it reports 0 or nonsense.
    static double refreshOrDefault(double reportedHz);
    // Seconds to wait after a frame that started at frameStart (seconds, any clock) when it is
    // now on that clock, so that the frame lasts one refresh period: 0 when it already has,
    // never more than one period (a clock that went backwards waits no longer than that).
    static double sleepTime(double frameStart, double now, double refreshHz);

    // Where a frame that started at frameStart is paced from, when the frame before it was paced
    // to lastDeadline: a frame that began within a period after that deadline (it followed a
    // wait, and the sleeper woke a little late) counts from the deadline, so that frames keep a
    // cadence of one period and the wake-up's lateness does not add up frame after frame; any
    // other frame (one that followed a late frame, the first) counts from its own start.
    static double paceFrom(double frameStart, double lastDeadline, double refreshHz);

    // Waits until the clock (SDL's performance counter, in seconds) reads deadline, waking a
    // fraction of a millisecond after it even when the machine is busy.
    static void sleepUntil(double deadline);
    // SDL's performance counter in seconds.
    static double now();
};

} // namespace engine
