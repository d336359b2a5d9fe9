#pragma once
// Debug log lines ("GoldSaved", "Saved!" ...). Never shown to the player.
#include <string>
#include <vector>

namespace td {

class Log {
public:
    virtual ~Log() = default;
    virtual void Write(const std::string& line) = 0;
};

// Writes to stderr when TAPDELVE_LOG is set, else keeps nothing.
class StderrLog : public Log {
public:
    void Write(const std::string& line) override;
};

// Keeps every line, for tests.
class RecordingLog : public Log {
public:
    void Write(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

}  // namespace td
