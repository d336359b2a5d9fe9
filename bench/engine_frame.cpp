// Headless frame cost of a scene with 300 active objects whose updates do almost nothing
// (target: 10 us or less per frame), and the cost of building such a scene from data.
#include "engine/Engine.h"
#include "engine/SceneDef.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The smallest component that still has a per-frame update: one addition to a field. With next to
// nothing done in Update, the measured time is the engine's cost of visiting the objects.
class BenchTicker : public td::Component {
public:
    double Value = 0;
    void Update() override { Value += deltaTime(); }
    static void Describe(td::TypeBuilder<BenchTicker>& t) { t.field("Value", &BenchTicker::Value); }
};
TD_REGISTER(BenchTicker);

// Builds the scene as JSON text, so loading runs through the real parser. The comma goes in front
// of each object but the first, and a count of 0 gives a valid empty list.
std::string SceneOf(int objects) {
    std::string json = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) json += ",";
        json += R"({"name": "Obj )" + std::to_string(i) + R"(", "components": [{"type": "BenchTicker", "Value": 1}]})";
    }
    return json + "]}";
}

void BM_Frame300(benchmark::State& state) {
    td::TestServices ts;
    td::World world(ts.services);
    world.LoadSceneNow(*td::ParseScene(SceneOf(300), "bench.json"));
    // One untimed frame first, so work that happens once after loading stays out of the average.
    world.Frame(1.0 / 60);
    for (auto _ : state) world.Frame(1.0 / 60);
    benchmark::DoNotOptimize(world.FindSingle<BenchTicker>()->Value);
}
BENCHMARK(BM_Frame300)->Unit(benchmark::kMicrosecond);

void BM_Load300(benchmark::State& state) {
    td::TestServices ts;
    td::World world(ts.services);
    // Parsed once outside the loop: the figure covers building the objects and starting them, not
    // reading JSON.
    auto def = td::ParseScene(SceneOf(300), "bench.json");
    for (auto _ : state) {
        world.LoadSceneNow(*def);
        world.StartPending();
    }
}
BENCHMARK(BM_Load300)->Unit(benchmark::kMicrosecond);

void BM_Parse300(benchmark::State& state) {
    std::string json = SceneOf(300);
    for (auto _ : state) benchmark::DoNotOptimize(td::ParseScene(json, "bench.json"));
}
BENCHMARK(BM_Parse300)->Unit(benchmark::kMicrosecond);

}  // namespace
