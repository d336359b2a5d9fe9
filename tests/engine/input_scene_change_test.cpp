// Presses queued behind one that changes the scene never reach the outgoing scene.
#include "widgets_fixture.h"

TEST(InputSceneChange, PressesAfterASceneRequestAreDropped) {
    Stage s;
    td::Canvas* canvas = s.MakeCanvas("Canvas", 0);
    td::GameObject* leave = s.Ui("Leave", &canvas->gameObject(), {0, 0, 100, 100});
    td::GameObject* stay = s.Ui("Stay", &canvas->gameObject(), {200, 0, 100, 100});
    int stayed = 0;
    leave->AddComponent<td::Button>()->onClick.AddListener([&] { s.world.LoadScene("menu"); });
    stay->AddComponent<td::Button>()->onClick.AddListener([&] { ++stayed; });
    // All four events wait in the queue before one Dispatch. Finger 0's release clicks Leave,
    // which requests the scene; finger 1's pair comes after it and would otherwise click Stay.
    s.world.PointerDown(0, {50, 50});
    s.world.PointerUp(0, {50, 50});
    s.world.PointerDown(1, {250, 50});
    s.world.PointerUp(1, {250, 50});
    s.Dispatch();
    // The change is still only pending, yet Stay must already be deaf.
    EXPECT_TRUE(s.world.SceneChangePending());
    EXPECT_EQ(stayed, 0);
}
