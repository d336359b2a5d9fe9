#pragma once
// The 26 achievement counters (each stored under an Int key equal to its name and stopped at
// its cap) and read-only copies of ten building levels and the mini-game's best score.
#include "engine/Engine.h"

namespace td {

class AchivHelper : public Component {
public:
    int AchivKillMonster100 = 0;
    int AchivKillMonster1000 = 0;
    int AchivKillMonster10000 = 0;
    int AchivKillMonster100K = 0;
    int AchivKillMonster1M = 0;
    int AchivKillMonster5M = 0;
    int AchivKillBoss10 = 0;  // capped at 15: its achievement asks for 15 boss kills
    int AchivKillBoss1000 = 0;
    int AchivKillBoss10K = 0;
    int AchivKillBoss100K = 0;
    int AchivKillBoss1M = 0;
    int AchivKillBoss2M = 0;
    int AchivDungeon10 = 0;
    int AchivDungeon100 = 0;
    int AchivDungeon500 = 0;
    int AchivDungeon1000 = 0;
    int AchivDungeon2000 = 0;
    int AchivHit1000 = 0;
    int AchivHit300K = 0;
    int AchivHitCrit1000 = 0;
    int AchivHitCrit300K = 0;
    int AchivPrestige1 = 0;
    int AchivPrestige5 = 0;
    int AchivPrestige25 = 0;
    int AchivPrestige100 = 0;
    int AchivPrestige300 = 0;

    // Copies taken at creation, never written here.
    int OreLvL = 0;
    int WoodLvL = 0;
    int ForgeLvL = 0;
    int BarracksLvL = 0;
    int SoulLvL = 0;
    int ArcherLvL = 0;
    int AcademyLvL = 0;
    int MillLvL = 0;
    int GrunkLvL = 0;
    int LighthouseLvL = 0;
    int AchivSkybopZorbi100 = 0;  // from "SkybopScore"

    void Awake() override;
    // Starts the 25 s save cycle.
    void SaveInventorya();
    // Writes all 26 counters (also called by the loader just before it leaves the battle).
    void SaveAchiv();

    // The raisers, each counter +1 while below its cap.
    void CountTap(bool crit);
    void CountKill();
    void CountBossKill();
    // Prestige counters +1 and written at once.
    void CountPrestige();
    // After a prestige: a dungeon counter short of its cap starts again from 0 (its key goes).
    void ForgetUnfinishedDungeons();

    static void Describe(TypeBuilder<AchivHelper>& t);
};

}  // namespace td
