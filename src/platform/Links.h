#pragma once
// Opening an outside web address.
#include <memory>
#include <string>
#include <vector>

namespace td {

class Links {
public:
    virtual ~Links() = default;
    virtual void Open(const std::string& url) = 0;
};

class Log;

// Desktop form: only http(s) addresses, handed to xdg-open as one argument (no shell); any
// other address is refused with a line in log.
std::unique_ptr<Links> MakeSystemLinks(Log* log = nullptr);

class RecordingLinks : public Links {
public:
    void Open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

}  // namespace td
