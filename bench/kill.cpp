// The battle scene headless: one tap that kills (hit, death wait, pay-out, next monster's
// set-up), and one frame while the hero fires a bullet every frame (target: a kill under 50 us).
#include "core/GameHelper.h"
#include "core/HealthHelper.h"
#include "core/HeroHelper.h"
#include "core/HitHelper.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

namespace {

struct Battle {
    td::TestServices ts;
    td::World world{ts.services};
    Battle() {
        world.LoadSceneNow("battle");
        world.StartPending();
        world.Frame(1.0 / 60);
        world.FindSingle<td::GameHelper>()->HeroDamageMath();
    }
    td::HealthHelper& monster() { return *world.FindSingle<td::HealthHelper>(); }
};

void BM_TapThatKills(benchmark::State& state) {
    Battle b;
    // Keep the hero's bullets out of the measurement.
    if (auto* hero = b.world.FindSingle<td::HeroHelper>()) hero->gameObject().SetActive(false);
    const td::Pointer finger{0, {607, 845}};
    for (auto _ : state) {
        td::HealthHelper& m = b.monster();
        m.Health = 0.5;
        m.gameObject().GetComponent<td::HitHelper>()->OnTap(finger);
        b.world.Frame(0.05);  // past the 0.04 s death wait: pay-out and the next spawn
        b.world.StartPending();
    }
    state.counters["stage"] = b.world.FindSingle<td::GameHelper>()->Count;
}
BENCHMARK(BM_TapThatKills)->Unit(benchmark::kMicrosecond);

void BM_FrameHeroFiring(benchmark::State& state) {
    Battle b;
    auto* hero = b.world.FindSingle<td::HeroHelper>();
    hero->BaseAttackSpeed = 1.0f / 60;
    for (auto _ : state) {
        td::HealthHelper& m = b.monster();
        m.MaxHealth = m.Health = 1e300;
        b.world.Frame(1.0 / 60);
    }
}
BENCHMARK(BM_FrameHeroFiring)->Unit(benchmark::kMicrosecond);

}  // namespace
