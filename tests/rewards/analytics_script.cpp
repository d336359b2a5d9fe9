// The analytics front: collection switched on once the start-up check completes; the events.
#include "rewards/AnalyticsScript.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

namespace td {
namespace {

TEST(AnalyticsScriptTest, CollectionStartsWhenTheCheckCompletesWhateverItsOutcome) {
    for (bool available : {true, false}) {
        TestServices ts;
        // An unavailable service must still end with collection enabled, so both outcomes run the
        // same steps.
        ts.analytics.available = available;
        World world(ts.services);
        auto def = ParseScene(R"({ "objects": [ { "name": "A", "components": [ { "type": "AnalyticsScript" } ] } ] })",
                              "analytics.json");
        world.LoadSceneNow(*def);
        world.StartPending();
        EXPECT_FALSE(ts.analytics.enabled);
        // The check is queued, not finished: nothing is enabled until PumpCallbacks delivers it.
        EXPECT_EQ(ts.analytics.pending.size(), 1u);
        // The component's object is destroyed before the callback runs, so the callback must not
        // rely on either of them.
        world.Destroy(world.Find("A"));
        ts.analytics.PumpCallbacks();  // may complete after the scene is gone
        EXPECT_TRUE(ts.analytics.enabled) << "available " << available;
    }
}

TEST(AnalyticsScriptTest, EachMethodLogsItsOwnEvent) {
    TestServices ts;
    World world(ts.services);
    GameObject* obj = world.Create("A");
    // No scene is started and no callback is pumped here, so the events must be logged without
    // waiting for the start-up check.
    auto* a = obj->AddComponent<AnalyticsScript>();
    a->firstload();
    a->TutorialMid();
    a->TutorialEnd();
    a->tier1chest();
    a->tier2chest();
    a->tier3chest();
    EXPECT_EQ(ts.analytics.events, (std::vector<std::string>{"firstload", "TutorialMid", "TutorialEnd", "tier1chest",
                                                             "tier2chest", "tier3chest"}));
}

}  // namespace
}  // namespace td
