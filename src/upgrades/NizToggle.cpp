/*
 * Switches the upgrade panel between five page canvases by enabling one and disabling the rest,
 * with a header canvas that only the three item pages share. Start looks up the game hub and the
 * tutorial, and two of the click handlers use them to clear tutorial cursors and sorting
 * overrides. Every handler names the canvases to turn off itself, so a new page has to be added to
 * each list.
 */
#include "upgrades/NizToggle.h"

#include "core/GameHelper.h"
#include "shell/TutorialMain.h"

#include <initializer_list>

namespace td {

namespace {
void Show(Canvas* c, bool on) {
    if (c) c->enabled = on;
}
void ShowAll(std::initializer_list<Canvas*> canvases, bool on) {
    for (Canvas* c : canvases) Show(c, on);
}
void Hide(GameObject* o) {
    if (o) o->SetActive(false);
}
}  // namespace

void NizToggle::Start() {
    _gameHelper = FindSingle<GameHelper>();
    _tutorial = FindSingle<TutorialMain>();
}

void NizToggle::ClickOnPlayer() {
    Show(PlayerCanvas, true);
    ShowAll({ItemsTop, ItemsCanvas, ArtCanvas, AdvancedItems, BestItems}, false);
}

// Reaching the items tab also retires the art cursors and the item canvas's sorting override;
// without a tutorial or hub the page still switches.
void NizToggle::ClickOnItems() {
    ShowItemPage(ItemsCanvas, {PlayerCanvas, ArtCanvas, AdvancedItems, BestItems});
    if (_tutorial) {
        Hide(_tutorial->ArtCursor);
        Hide(_tutorial->ArtBlockCursor);
    }
    if (_gameHelper && _gameHelper->ItemCanvas) _gameHelper->ItemCanvas->overrideSorting = false;
}

void NizToggle::ClickOnArts() {
    Show(ArtCanvas, true);
    ShowAll({ItemsTop, ItemsCanvas, PlayerCanvas, AdvancedItems, BestItems}, false);
    if (_tutorial) {
        Hide(_tutorial->SoulsCursor);
        Hide(_tutorial->SoulsBlockCursor);
    }
    if (_gameHelper && _gameHelper->SoulCanvas) _gameHelper->SoulCanvas->overrideSorting = false;
}

void NizToggle::ClickOnAdvancedItems() {
    ShowItemPage(AdvancedItems, {ArtCanvas, ItemsCanvas, PlayerCanvas, BestItems});
}

void NizToggle::ClickOnBestItems() {
    ShowItemPage(BestItems, {ArtCanvas, ItemsCanvas, PlayerCanvas, AdvancedItems});
}

// The header is not among the others, so it stays on between item pages; ClickOnPlayer and
// ClickOnArts are what turn it off.
void NizToggle::ShowItemPage(Canvas* page, std::initializer_list<Canvas*> others) {
    Show(page, true);
    if (ItemsTop && !ItemsTop->enabled) ItemsTop->enabled = true;
    ShowAll(others, false);
}

void NizToggle::Describe(TypeBuilder<NizToggle>& t) {
    t.field("PlayerCanvas", &NizToggle::PlayerCanvas)
        .field("ItemsCanvas", &NizToggle::ItemsCanvas)
        .field("ArtCanvas", &NizToggle::ArtCanvas)
        .field("AdvancedItems", &NizToggle::AdvancedItems)
        .field("BestItems", &NizToggle::BestItems)
        .field("ItemsTop", &NizToggle::ItemsTop)
        .method("ClickOnPlayer", &NizToggle::ClickOnPlayer)
        .method("ClickOnItems", &NizToggle::ClickOnItems)
        .method("ClickOnArts", &NizToggle::ClickOnArts)
        .method("ClickOnAdvancedItems", &NizToggle::ClickOnAdvancedItems)
        .method("ClickOnBestItems", &NizToggle::ClickOnBestItems);
}

TD_REGISTER(NizToggle);

}  // namespace td
