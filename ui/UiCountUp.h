// UiCountUp: a screen's counter running up (or down) to a new amount. The amount on show is kept
// in a field of the screen; a tween bound to the screen moves that field to the new amount and
// redraws the label at every step, and stops with the screen. A counter shown at once just sets
// the field and redraws, without a tween. Either way a count still running is stopped first, so
// two tweens never write one label:
//   UiCountUp::refresh(_goldTween, this, &UiGameStart::cachedGold, &UiGameStart::showGold, gold, COUNT_TIME, useAnim);
#pragma once

#include <cstdint>

#include "engine/app/Engine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/TweenManager.h"

class UiCountUp {
public:
    template <class View>
    static void refresh(engine::Tween& running, View* view, int64_t View::*shown, void (View::*redraw)(), int64_t amount,
                        float duration, bool animate) {
        running.kill();
        if (!animate) {
            view->*shown = amount;
            (view->*redraw)();
            return;
        }
        running = to(view, shown, redraw, amount, duration);
    }

    template <class View>
    static engine::Tween to(View* view, int64_t View::*shown, void (View::*redraw)(), int64_t amount, float duration) {
        engine::Handle<View> self(view);
        return engine::Engine::current()
            ->tweens()
            .to<int64_t>([self, shown] { return self ? self.get()->*shown : int64_t{0}; },
                         [self, shown, redraw](int64_t value) {
                             if (View* v = self.get()) {
                                 v->*shown = value;
                                 (v->*redraw)();
                             }
                         },
                         amount, duration)
            .setTarget(view);
    }
};
