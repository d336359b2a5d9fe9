/*
 * Appends the newline to a copy first, so one fwrite sends the whole line to stderr.
 */
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>

namespace td {

void StderrLog::Write(const std::string& line) {
    if (!std::getenv("TAPDELVE_LOG")) return;
    std::string out = line;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace td
