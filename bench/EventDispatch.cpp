// One dispatch on the event bus to 10 member-function handlers of 10 live components, on the
// untyped channel (LEVEL_RESTART) and on a typed channel carrying a value (BOX_BROKEN), the
// history update included. This is what every box broken during a strike costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/app/Engine.h"
#include "engine/scene/Node.h"

namespace {

struct Hit {
    int damage = 1;
};

} // namespace

template <>
struct EventTypeName<Hit> {
    static constexpr const char* value = "Hit";
};

namespace {

constexpr int HANDLERS = 10;

class Counter : public engine::Component {
public:
    void onEvent() { ++count; }
    void onHit(Hit& hit) { count += hit.damage; }
    long count = 0;
};

engine::EngineConfig headless() {
    engine::EngineConfig config;
    config.headless = true;
    return config;
}

void EventDispatchUntyped(benchmark::State& state) {
    engine::Engine engine(headless());
    MrEvent* bus = MrEvent::GetInstance();
    std::vector<Counter*> counters;
    for (int i = 0; i < HANDLERS; ++i) {
        counters.push_back(engine.world().createNode("listener")->addComponent<Counter>());
        bus->on(GameEvent::LEVEL_RESTART, counters.back(), &Counter::onEvent);
    }
    for (auto _ : state) bus->dispatch(GameEvent::LEVEL_RESTART);
    if (counters[0]->count != static_cast<long>(state.iterations())) state.SkipWithError("handler not called");
    state.SetItemsProcessed(state.iterations());
}

void EventDispatchTyped(benchmark::State& state) {
    engine::Engine engine(headless());
    MrEvent* bus = MrEvent::GetInstance();
    std::vector<Counter*> counters;
    for (int i = 0; i < HANDLERS; ++i) {
        counters.push_back(engine.world().createNode("listener")->addComponent<Counter>());
        bus->on(GameEvent::BOX_BROKEN, counters.back(), &Counter::onHit);
    }
    Hit hit;
    for (auto _ : state) bus->dispatch(GameEvent::BOX_BROKEN, hit);
    if (counters[0]->count != static_cast<long>(state.iterations())) state.SkipWithError("handler not called");
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(EventDispatchUntyped)->Unit(benchmark::kNanosecond);
BENCHMARK(EventDispatchTyped)->Unit(benchmark::kNanosecond);
