#pragma once
// The kill drop tables: one row type, three tables, one roll loop.
#include "core/InvHelper.h"

#include <functional>
#include <span>

namespace td {

class Random;

// One soul, or one unit of a city resource.
struct DropKind {
    bool soul;
    Resource resource;
};

struct DropRow {
    DropKind what;
    float stage;         // the stage must be above this ...
    bool archerScaled;   // ... times the archer factor (in float) when set
    double chance;       // times the farmer factor (and the greedy factor when greedyScaled)
    bool greedyScaled;
    int outOf;           // the draw is in [0, outOf)
};

struct DropFactors {
    double count = 1;    // stage of the killed monster
    float archer = 1;    // InvHelper.InvArcherKF
    double farmer = 1;   // GameHelper.farmerbonus
    double greedy = 1;   // GameHelper.jadnichbonus
};

std::span<const DropRow> GreedyDrops();
std::span<const DropRow> BossDrops();
std::span<const DropRow> RaidDrops();

// Tests every row in order: the stage first, and only when it passes a draw; a chance above
// the draw drops one unit through credit.
void RollDrops(std::span<const DropRow> table, const DropFactors& f, Random& random,
               const std::function<void(const DropRow&)>& credit);

}  // namespace td
