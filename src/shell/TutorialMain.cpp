/*
 * Sets the tutorial cursors' first state when the scene wakes: the tap cursor is shown once per
 * preference store, and the up, art and back cursors are hidden. Later changes come from
 * components that use the public cursor pointers.
 */
#include "shell/TutorialMain.h"

#include "core/GameHelper.h"

namespace td {

void TutorialMain::Awake() {
    _gameHelper = FindSingle<GameHelper>();
    Prefs& prefs = services().prefs;
    if (!prefs.HasKey("FirstTap")) {
        ShowCursor(TapCursor, true);
        // Stored as soon as the cursor is shown, whether or not the player taps, so later scene
        // loads skip it.
        prefs.SetString("FirstTap", "1");
    }
    // The scene may carry these shown.
    ShowCursor(UpCursor, false);
    ShowCursor(ArtCursor, false);
    ShowCursor(BackCursor, false);
}

void TutorialMain::Describe(TypeBuilder<TutorialMain>& t) {
    t.field("TapCursor", &TutorialMain::TapCursor)
        .field("UpCursor", &TutorialMain::UpCursor)
        .field("UpBlockCursor", &TutorialMain::UpBlockCursor)
        .field("ArtCursor", &TutorialMain::ArtCursor)
        .field("ArtBlockCursor", &TutorialMain::ArtBlockCursor)
        .field("BackCursor", &TutorialMain::BackCursor)
        .field("BackBlockCursor", &TutorialMain::BackBlockCursor)
        .field("ShopCursor", &TutorialMain::ShopCursor)
        .field("SoulsCursor", &TutorialMain::SoulsCursor)
        .field("SoulsBlockCursor", &TutorialMain::SoulsBlockCursor);
}

TD_REGISTER(TutorialMain);

}  // namespace td
