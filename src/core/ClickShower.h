#pragma once
// A damage pop-up of the two round-robin pools: shows an amount and rises until reused.
#include "engine/Engine.h"

#include <array>

namespace td {

class ClickShower : public Component {
public:
    bool move = false;
    Vec2 randomVector;  // drift speed, scene units per second
    // A pop-up drawn on a canvas drifts its rect: canvas units per scene unit (y points down).
    float PixelsPerUnit = 192;

    void Awake() override;
    void Update() override;
    void DamageShower(double amount);

    static void Describe(TypeBuilder<ClickShower>& t);

private:
    Text* text_ = nullptr;
    Animator* anim_ = nullptr;
    RectTransform* rect_ = nullptr;
    Rect home_;
};

// Shows amount on the pool's pop-up at index and moves the index on, back to 0 after the last.
template <std::size_t N>
void ShowNextPopup(std::array<ClickShower*, N>& pool, int& index, double amount) {
    if (index < 0 || index >= static_cast<int>(N)) index = 0;
    if (ClickShower* p = pool[static_cast<std::size_t>(index)]) p->DamageShower(amount);
    index = (index + 1) % static_cast<int>(N);
}

}  // namespace td
