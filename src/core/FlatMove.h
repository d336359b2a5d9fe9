#pragma once
// Flying pieces (bullets, coins) travel in the z = 0 plane, whatever depth their target sits at.
#include "engine/Engine.h"

namespace td {

// Moves obj toward target by at most step; true once it is closer than reach.
inline bool StepFlatToward(GameObject& obj, Vec3 target, float step, float reach) {
    target.z = 0;
    Vec3 at = obj.position();
    at.z = 0;
    at = MoveTowards(at, target, step);
    obj.SetPosition(at);
    return Distance(at, target) < reach;
}

}  // namespace td
