#pragma once
// A private folder under /tmp, removed with everything in it when the test ends.
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace td::test {

struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/tapdelve-platform-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

}  // namespace td::test
