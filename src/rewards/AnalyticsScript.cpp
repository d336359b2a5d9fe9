/*
 * Bridges the game's script events to the analytics service. Awake starts the dependency check,
 * whose callback turns collection on whatever result it is given. The other methods log one event
 * each, under their own name.
 */
#include "rewards/AnalyticsScript.h"

namespace td {

void AnalyticsScript::Awake() {
    // The check may complete after this scene is gone: hold the service, not the component.
    Analytics& analytics = services().analytics;
    // The callback captures the service by reference, so it stays valid only as long as the
    // service does, not this component.
    analytics.CheckDependencies([&analytics](bool) { analytics.SetCollectionEnabled(true); });
}

void AnalyticsScript::firstload() { services().analytics.LogEvent("firstload"); }
void AnalyticsScript::TutorialMid() { services().analytics.LogEvent("TutorialMid"); }
void AnalyticsScript::TutorialEnd() { services().analytics.LogEvent("TutorialEnd"); }
void AnalyticsScript::tier1chest() { services().analytics.LogEvent("tier1chest"); }
void AnalyticsScript::tier2chest() { services().analytics.LogEvent("tier2chest"); }
void AnalyticsScript::tier3chest() { services().analytics.LogEvent("tier3chest"); }

void AnalyticsScript::Describe(TypeBuilder<AnalyticsScript>& t) {
    // The names given here match the event names by convention only; renaming one does not change
    // the other.
    t.method("firstload", &AnalyticsScript::firstload)
        .method("TutorialMid", &AnalyticsScript::TutorialMid)
        .method("TutorialEnd", &AnalyticsScript::TutorialEnd)
        .method("tier1chest", &AnalyticsScript::tier1chest)
        .method("tier2chest", &AnalyticsScript::tier2chest)
        .method("tier3chest", &AnalyticsScript::tier3chest);
}

TD_REGISTER(AnalyticsScript);

}  // namespace td
