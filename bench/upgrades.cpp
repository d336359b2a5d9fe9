// Upgrade rows: a max purchase at large gold, and the start-up replay of all 31 rows at
// experience level 50. Targets: under 1 ms and under 5 ms.
#include "core/GameHelper.h"
#include "engine/Engine.h"
#include "upgrades/Toggler.h"
#include "upgrades/UpgradeRow.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_MaxPurchaseAtLargeGold(benchmark::State& state) {
    td::TestServices ts;
    td::World world(ts.services);
    world.LoadSceneNow("battle");
    world.StartPending();
    auto* gh = world.FindSingle<td::GameHelper>();
    auto* toggle = world.FindSingle<td::TogglerItems>();
    toggle->maxClick();
    auto* row = world.Find("UpButtonItem 1")->GetComponent<td::UpButtonItems>();
    for (auto _ : state) {
        state.PauseTiming();
        row->ButtonPriceCount = 0;
        row->ButtonRaznica();
        gh->PlayerGold = state.range(0) == 0 ? 1e30 : 1e250;
        state.ResumeTiming();
        row->UpClick();
    }
    state.counters["levels"] = row->ButtonPriceCount;
}
BENCHMARK(BM_MaxPurchaseAtLargeGold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StartupReplayOf31RowsAtLevel50(benchmark::State& state) {
    td::TestServices ts;
    // Enough stored experience to take every row to level 50.
    ts.services.prefs.SetFloat("HeroUpCount", 200);
    ts.services.prefs.SetFloat("HeroExp", 3e38f);
    for (int n = 1; n <= 30; ++n) {
        ts.services.prefs.SetFloat("Item" + std::to_string(n) + "UpCount", 200);
        ts.services.prefs.SetFloat("Item" + std::to_string(n) + "Exp", 3e38f);
    }
    auto def = td::LoadSceneFile(ts.services.dataDir + "/scenes", "battle");
    for (auto _ : state) {
        td::World world(ts.services);
        world.LoadSceneNow(*def);
        world.StartPending();
        benchmark::DoNotOptimize(world.FindSingle<td::UpButtonHelper>()->ExpLvl);
    }
}
BENCHMARK(BM_StartupReplayOf31RowsAtLevel50)->Unit(benchmark::kMillisecond);

// The same scene start with no stored rows, to tell the replay from the rest of the start-up.
void BM_StartupFresh(benchmark::State& state) {
    td::TestServices ts;
    auto def = td::LoadSceneFile(ts.services.dataDir + "/scenes", "battle");
    for (auto _ : state) {
        td::World world(ts.services);
        world.LoadSceneNow(*def);
        world.StartPending();
    }
}
BENCHMARK(BM_StartupFresh)->Unit(benchmark::kMillisecond);

}  // namespace
