#pragma once
// The decorative dragon patrolling between x = -4 and x = 4.
#include "engine/Engine.h"

namespace td {

class MoveDragon : public Component {
public:
    bool _moveDir = false;  // true while moving right
    float Speed = 1.1f;
    float Bound = 4;

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<MoveDragon>& t);
};

}  // namespace td
