#include "core/GoldFly.h"

#include "core/GameHelper.h"

namespace td {

void GoldFly::Start() { _gameHelper = FindSingle<GameHelper>(); }

void GoldFly::Update() {
    if (!_gameHelper || !_gameHelper->GoldTargetPosition) {
        world().Destroy(&gameObject());
        return;
    }
    Vec3 target = _gameHelper->GoldTargetPosition->position();
    target.z = 0;
    Vec3 at = gameObject().position();
    at.z = 0;
    at = MoveTowards(at, target, Speed * deltaTime());
    gameObject().SetPosition(at);
    if (Distance(at, target) < ArriveDistance) world().Destroy(&gameObject());
}

void GoldFly::Describe(TypeBuilder<GoldFly>& t) {
    t.field("Speed", &GoldFly::Speed).field("ArriveDistance", &GoldFly::ArriveDistance);
}

TD_REGISTER(GoldFly);

}  // namespace td
