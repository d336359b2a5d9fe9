// SDL_ttf, SDL_mixer and SDL_image open at run time, not with the program.
#include "sdl/LateLibs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(LateLibs, ALibraryThatCannotOpenSaysWhyForEveryName) {
    std::string error;
    EXPECT_EQ(td::sdl::OpenLibrary({"libtapdelve-nowhere-1.so", "libtapdelve-nowhere-2.so"}, &error), nullptr);
    EXPECT_NE(error.find("libtapdelve-nowhere-1.so"), std::string::npos) << error;
    EXPECT_NE(error.find("libtapdelve-nowhere-2.so"), std::string::npos) << error;
}

// What the loader maps before the game's main runs (it lists them instead of running it).
TEST(LateLibs, TheGameStartsWithoutTtfMixerOrImage) {
    std::string command = std::string("LD_TRACE_LOADED_OBJECTS=1 '") + TAPDELVE_GAME + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) listing.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(listing.find("libSDL2-2.0.so"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("libSDL2_mixer"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("libSDL2_image"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("libSDL2_ttf"), std::string::npos) << listing;
}

}  // namespace
