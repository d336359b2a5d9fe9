/*
 * Paces an object to and fro: the step along x keeps its sign, and a yaw of 0 or 180 degrees alone
 * decides the direction.
 */
#include "core/MoveDragon.h"

namespace td {

void MoveDragon::Start() {
    if (world().FindWithTag("Kruum").size() >= 2) world().Destroy(&gameObject());
    _moveDir = false;
}

void MoveDragon::Update() {
    GameObject& self = gameObject();
    self.localEulerAngles.y = _moveDir ? 0.0f : 180.0f;
    // The yaw is already set for this frame, so a flip here shows on the next.
    const float x = self.position().x;
    if (x < -Bound) _moveDir = true;
    if (x > Bound) _moveDir = false;
    self.Translate({Speed * deltaTime(), 0, 0});
}

void MoveDragon::Describe(TypeBuilder<MoveDragon>& t) {
    t.field("_moveDir", &MoveDragon::_moveDir).field("Speed", &MoveDragon::Speed).field("Bound", &MoveDragon::Bound);
}

TD_REGISTER(MoveDragon);

}  // namespace td
