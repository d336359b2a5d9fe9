#pragma once
// The analytics front: switches collection on after the start-up check and logs named events.
#include "engine/Engine.h"

namespace td {

class AnalyticsScript : public Component {
public:
    void Awake() override;

    void firstload();
    void TutorialMid();
    void TutorialEnd();
    void tier1chest();
    void tier2chest();
    void tier3chest();

    static void Describe(TypeBuilder<AnalyticsScript>& t);
};

}  // namespace td
