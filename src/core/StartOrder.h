#pragma once
// Start phases of the game's component types (lower starts first; creation order within a
// phase). Every component loads its own stored state in Awake; Start is where values derived
// from other components' state are computed, so the order below is the order of derivation.
namespace td::phase {

constexpr int Inventory = -100;  // the inventory hub: load once per run, begin its save cycle
constexpr int Early = -50;       // stamps and durations others re-apply (potions, skills)
constexpr int Default = 0;
constexpr int BattleHub = 10;    // the battle hub's scene start
constexpr int Rows = 20;         // upgrade rows
constexpr int TapRow = 30;       // the tap-damage row: full damage recompute over all rows
constexpr int Artifacts = 40;    // owned artifacts apply their effects
constexpr int Late = 50;         // offline earnings and others that read all of the above

}  // namespace td::phase
