/*
 * Keeps three constant tables of drop rates and rolls a kill against one of them. The accessors
 * return views of static arrays, so a span stays valid for the whole run, and RollDrops walks
 * whichever span it is given. Rows are rolled independently, so one kill can credit several rows
 * or none.
 */
#include "core/DropTables.h"

#include "platform/Random.h"

namespace td {

namespace {

using R = Resource;
constexpr DropKind kSoul{true, R::Ore};
constexpr DropKind Res(R r) { return {false, r}; }

constexpr DropRow kGreedy[] = {
    {Res(R::Wood), 1, false, 100, true, 100},
    {Res(R::Ore), 1, false, 100, true, 100},
    {Res(R::Iron), 30, true, 60, true, 100},
    {kSoul, 70, true, 50, true, 100},
    {Res(R::SpiritOre), 140, true, 15, true, 100},
    {Res(R::Mercury), 140, true, 15, true, 100},
    {Res(R::Sulfur), 140, true, 15, true, 100},
    {Res(R::MindStone), 500, true, 1, true, 1000},
    {Res(R::PowerStone), 500, true, 1, true, 1000},
    {Res(R::ZorbiEssence), 1000, true, 1, true, 5000},
};

constexpr DropRow kBoss[] = {
    {kSoul, 70, true, 20, false, 100},
    {Res(R::Wood), 30, true, 30, false, 100},
    {Res(R::Ore), 30, true, 30, false, 100},
    {Res(R::Iron), 50, true, 10, false, 100},
    {Res(R::SpiritOre), 140, true, 1, false, 100},
    {Res(R::Mercury), 140, true, 1, false, 100},
    {Res(R::Sulfur), 140, true, 1, false, 100},
    {Res(R::MindStone), 500, true, 2, false, 1000},
    {Res(R::PowerStone), 500, true, 2, false, 1000},
    {Res(R::ZorbiEssence), 1000, true, 1, false, 2000},
};

constexpr DropRow kRaid[] = {
    {Res(R::Wood), 30, true, 100, false, 100},
    {Res(R::Ore), 30, true, 100, false, 100},
    {Res(R::Iron), 50, true, 60, false, 100},
    {Res(R::SpiritOre), 140, true, 15, false, 100},
    {Res(R::Mercury), 140, true, 15, false, 100},
    {Res(R::Sulfur), 140, true, 15, false, 100},
    {Res(R::MindStone), 500, true, 5, false, 1000},
    {Res(R::PowerStone), 500, true, 5, false, 1000},
    {Res(R::ZorbiEssence), 1000, true, 1, false, 2000},
};

}  // namespace

std::span<const DropRow> GreedyDrops() { return kGreedy; }
std::span<const DropRow> BossDrops() { return kBoss; }
std::span<const DropRow> RaidDrops() { return kRaid; }

void RollDrops(std::span<const DropRow> table, const DropFactors& f, Random& random,
               const std::function<void(const DropRow&)>& credit) {
    for (const DropRow& row : table) {
        // With an archer factor of 0.5 the iron row of kGreedy opens above stage 15 instead of 30;
        // a row without archerScaled keeps its own stage.
        const float threshold = row.archerScaled ? f.archer * row.stage : row.stage;
        if (!(f.count > threshold)) continue;
        double chance = f.farmer * row.chance;
        if (row.greedyScaled) chance *= f.greedy;
        // A chance of 15 with a farmer factor of 1.5 becomes 22.5, so the draws 0 to 22 hit: 23 in
        // 100 for that row.
        if (chance > random.Range(0, row.outOf)) credit(row);
    }
}

}  // namespace td
