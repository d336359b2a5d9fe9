#pragma once
// Local notifications shown after a delay.
#include <memory>
#include <string>
#include <vector>

namespace td {

struct Notification {
    double delaySeconds = 0;
    std::string title, message, color, icon;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void Schedule(const Notification& n) = 0;
};

// Desktop form: written to the log; nothing is shown.
std::unique_ptr<Notifications> MakeLogNotifications(class Log& log);

class RecordingNotifications : public Notifications {
public:
    void Schedule(const Notification& n) override { scheduled.push_back(n); }
    std::vector<Notification> scheduled;
};

}  // namespace td
