// Sound through SDL_mixer on the dummy audio driver.
#include "TempDir.h"

#include "platform/Log.h"
#include "sdl/LateLibs.h"
#include "sdl/MixerAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A second of 16-bit mono silence.
void WriteWav(const std::string& path) {
    // The sounds folder does not exist in a fresh temporary directory, and opening the stream
    // would not create it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const uint32_t rate = 22050, samples = rate, bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of remaining header plus
    // 44100 bytes of samples.
    out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, 22050 samples a second, 44100 bytes a second, 2
    // bytes a frame, 16 bits a sample.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.write("data", 4); u32(bytes);
    std::string zeros(bytes, '\0');
    out.write(zeros.data(), bytes);
}

long Count(const td::RecordingLog& log, const std::string& part) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override { WriteWav(assets / "sounds/Hit.wav"); }
    TempDir assets;
    td::RecordingLog log;
};

TEST_F(MixerAudioTest, OpensAtTheFirstClipAndPausesWithoutStopping) {
    // Set before the first clip, because SDL picks the audio driver when audio is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    td::sdl::MixerAudio audio(assets.path().string(), log);
    EXPECT_FALSE(audio.deviceOpen()) << "no device before a sound is needed";

    audio.PlayClip("Hit", true, 0.5f);
    ASSERT_TRUE(audio.deviceOpen());
    const td::sdl::MixerApi* mix = td::sdl::MixerLib();
    // Channel -1 asks SDL_mixer for the number of channels playing; for the master volume below,
    // -1 reads the value without changing it.
    EXPECT_EQ(mix->Playing(-1), 1);

    audio.SetPaused(true);
    EXPECT_TRUE(audio.paused());
    EXPECT_EQ(mix->Playing(-1), 1) << "a global pause keeps sources playing";
    EXPECT_EQ(mix->MasterVolume(-1), 0) << "but silent";
    audio.SetPaused(false);
    EXPECT_EQ(mix->MasterVolume(-1), MIX_MAX_VOLUME);

    audio.StopClip("Hit");
    EXPECT_EQ(mix->Playing(-1), 0);

    // A missing clip is asked for twice but logged once, while the played list keeps both requests
    // in order.
    audio.PlayClip("Nope", false, 1);
    audio.PlayClip("Nope", false, 1);
    EXPECT_EQ(Count(log, "missing sound: Nope"), 1);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"Hit", "Nope", "Nope"}));
}

TEST_F(MixerAudioTest, WithoutADeviceTheGamePlaysOnSilent) {
    // SDL cannot start a driver of this name, so opening the device fails. Requests are still
    // recorded, and the second one must not log the failure again.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    td::sdl::MixerAudio audio(assets.path().string(), log);
    audio.PlayClip("Hit", false, 1);
    audio.SetPaused(true);
    audio.PlayClip("Hit", false, 1);
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_EQ(audio.played.size(), 2u);
    EXPECT_EQ(Count(log, "running silent"), 1) << "said once";
    // The environment is shared by the whole process, so the dummy driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
