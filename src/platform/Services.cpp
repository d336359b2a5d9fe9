/*
 * Builds the fakes and binds them into one Services, then loads the text table if there is one.
 * The references need their targets declared before services in the struct.
 */
#include "platform/Services.h"

#include "shared/Stamps.h"

#include <filesystem>

namespace td {

TestServices::TestServices()
    : prefsPtr(MakeMemoryPrefs()),
      clock(TicksFromDate(2026, 1, 1, 12, 0, 0)),
      random(1),
      services{*prefsPtr, clock, random, loc, games, analytics, links, notifications, log,
               std::string(TAPDELVE_ROOT) + "/data", std::string(TAPDELVE_ROOT) + "/assets"} {
    std::string table = services.dataDir + "/localization.csv";
    std::error_code ec;
    std::string error;
    // A table that is absent passes silently; one that fails to load leaves its message in the
    // recording log.
    if (std::filesystem::exists(table, ec) && !loc.LoadFile(table, &error)) log.Write(error);
}

}  // namespace td
