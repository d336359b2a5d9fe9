#pragma once
// A damage pop-up of the two round-robin pools: shows an amount and rises until reused.
#include "engine/Engine.h"

namespace td {

class ClickShower : public Component {
public:
    bool move = false;
    Vec2 randomVector;  // drift speed, scene units per second
    Text* text = nullptr;        // on its own object when the scene leaves it empty
    Animator* anim = nullptr;

    void Awake() override;
    void Update() override;
    void DamageShower(double amount);

    static void Describe(TypeBuilder<ClickShower>& t);
};

}  // namespace td
