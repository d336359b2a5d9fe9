#pragma once
// Everything the game logic reaches outside itself. The engine holds one and hands it to
// every component; front-ends and tests decide what stands behind each reference.
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/GameServices.h"
#include "platform/Links.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Notifications.h"
#include "platform/Prefs.h"
#include "platform/Random.h"

#include <string>

namespace td {

struct Services {
    Prefs& prefs;
    Clock& clock;
    Random& random;
    Localization& loc;
    GameServices& games;
    Analytics& analytics;
    Links& links;
    Notifications& notifications;
    Log& log;
    std::string dataDir;    // data/ (scenes, Items.json, localization.csv)
    std::string assetsDir;  // assets/ (sprites, sounds, fonts)
};

// A complete set of in-memory fakes, for tests: a memory store, a fake clock at
// 2026-01-01 12:00:00, seed 1, the recording services, English texts from data/.
struct TestServices {
    TestServices();
    std::unique_ptr<Prefs> prefsPtr;
    FakeClock clock;
    Random random;
    Localization loc;
    RecordingGameServices games;
    RecordingAnalytics analytics;
    RecordingLinks links;
    RecordingNotifications notifications;
    RecordingLog log;
    Services services;
};

}  // namespace td
