/*
 * Flies the coin toward the hub's gold target at a frame-rate independent pace and destroys it on
 * arrival; without a hub or target it is removed at its first update.
 */
#include "core/GoldFly.h"

#include "core/FlatMove.h"
#include "core/GameHelper.h"

namespace td {

void GoldFly::Start() { _gameHelper = FindSingle<GameHelper>(); }

void GoldFly::Update() {
    if (!_gameHelper || !_gameHelper->GoldTargetPosition) {
        world().Destroy(&gameObject());
        return;
    }
    if (StepFlatToward(gameObject(), _gameHelper->GoldTargetPosition->position(), Speed * deltaTime(), ArriveDistance))
        world().Destroy(&gameObject());
}

void GoldFly::Describe(TypeBuilder<GoldFly>& t) {
    t.field("Speed", &GoldFly::Speed).field("ArriveDistance", &GoldFly::ArriveDistance);
}

TD_REGISTER(GoldFly);

}  // namespace td
