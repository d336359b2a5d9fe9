#pragma once
// The upgrade panel's tab bar: each tab shows one page's canvas and hides the others (the
// pages stay active, so their rows keep running).
#include "engine/Engine.h"

#include <initializer_list>

namespace td {

class GameHelper;
class TutorialMain;

class NizToggle : public Component {
public:
    GameHelper* _gameHelper = nullptr;
    Canvas* PlayerCanvas = nullptr;
    Canvas* ItemsCanvas = nullptr;
    Canvas* ArtCanvas = nullptr;
    TutorialMain* _tutorial = nullptr;
    Canvas* AdvancedItems = nullptr;
    Canvas* BestItems = nullptr;
    Canvas* ItemsTop = nullptr;

    void Start() override;
    void ClickOnPlayer();
    void ClickOnItems();
    void ClickOnArts();
    void ClickOnAdvancedItems();
    void ClickOnBestItems();
    static void Describe(TypeBuilder<NizToggle>& t);

private:
    void ShowItemPage(Canvas* page, std::initializer_list<Canvas*> others);
};

}  // namespace td
