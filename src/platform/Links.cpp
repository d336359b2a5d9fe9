/*
 * Checks an address and hands it to xdg-open in a separate process. Open does not wait for that
 * process: its pid is kept and collected on a later Open or at destruction. Refusals and failed
 * starts go to the log, if there is one.
 */
#include "platform/Links.h"

#include "platform/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

extern char** environ;

namespace td {
namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return s.size() > i;  // something must follow the scheme
}

// Without the cast, bytes of UTF-8 text would be negative where char is signed, and would count as
// control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

bool IsWebAddress(const std::string& url) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return false;
    return std::none_of(url.begin(), url.end(), IsControl);
}

std::string Printable(std::string s) {
    std::replace_if(s.begin(), s.end(), IsControl, '?');
    return s;
}

class SystemLinks final : public Links {
public:
    explicit SystemLinks(Log* log) : log_(log) {}
    ~SystemLinks() override { Reap(); }

    void Open(const std::string& url) override {
        Reap();
        if (!IsWebAddress(url)) {
            Say("Link refused (only http and https addresses open): " + Printable(url));
            return;
        }
        // The opener's chatter must not mix into our stdout, which the runner's scripts read.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // argv wants writable characters, hence the copy of the const url.
        std::string arg = url;
        char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
        pid_t pid = 0;
        // Success means only that the process started, not that the address was opened.
        int err = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (err != 0) {
            Say("Link not opened: xdg-open could not be started");
            return;
        }
        children_.push_back(pid);
    }

private:
    // Collects openers that have finished, so none lingers as a zombie.
    void Reap() {
        // waitpid gives 0 while the child still runs, which keeps the entry; a collected pid or an
        // error drops it.
        std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    }
    void Say(const std::string& line) {
        if (log_) log_->Write(line);
    }

    Log* log_;
    std::vector<pid_t> children_;
};

}  // namespace

std::unique_ptr<Links> MakeSystemLinks(Log* log) { return std::make_unique<SystemLinks>(log); }

}  // namespace td
