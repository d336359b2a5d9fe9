/*
 * Turns each scheduled notification into a log line straight away: the delay is printed and no
 * timer starts, while color and icon are left out.
 */
#include "platform/Notifications.h"

#include "platform/Log.h"
#include "shared/Format.h"

namespace td {
namespace {

class LogNotifications final : public Notifications {
public:
    explicit LogNotifications(Log& log) : log_(log) {}
    void Schedule(const Notification& n) override {
        log_.Write("Notification in " + ShortestText(n.delaySeconds) + " s: " + n.title + " - " + n.message);
    }

private:
    // Borrowed, so the log must outlive this object.
    Log& log_;
};

}  // namespace

std::unique_ptr<Notifications> MakeLogNotifications(Log& log) { return std::make_unique<LogNotifications>(log); }

}  // namespace td
