#pragma once
// The battle scene's first-run tutorial cursors; other components show and hide them directly.
#include "engine/Engine.h"

namespace td {

class GameHelper;

class TutorialMain : public Component {
public:
    GameObject* TapCursor = nullptr;
    GameObject* UpCursor = nullptr;
    GameObject* UpBlockCursor = nullptr;
    GameObject* ArtCursor = nullptr;
    GameObject* ArtBlockCursor = nullptr;
    GameObject* BackCursor = nullptr;
    GameObject* BackBlockCursor = nullptr;
    GameObject* ShopCursor = nullptr;
    GameObject* SoulsCursor = nullptr;
    GameObject* SoulsBlockCursor = nullptr;

    GameHelper* _gameHelper = nullptr;

    void Awake() override;

    static void Describe(TypeBuilder<TutorialMain>& t);
};

// Shows or hides a cursor that may be absent from the scene.
inline void ShowCursor(GameObject* cursor, bool shown) {
    if (cursor) cursor->SetActive(shown);
}

}  // namespace td
