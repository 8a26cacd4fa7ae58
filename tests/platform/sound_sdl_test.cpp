#include "platform/sound/sdl_output.h"
#include "sound_test_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// SDL's "disk" audio driver writes what the callback mixes to a file, so the
// real output path can be checked without a sound card.
TEST(SoundSdl, TheDiskDriverRecordsWhatTheMixerPlays)
{
    // Named per process: runs of the suite from other build trees share the
    // temporary directory.
    const std::string path = ::testing::TempDir() + "sound_sdl_disk_" + std::to_string(getpid()) + ".raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    dsound::SelectSoundDriver(std::make_shared<dsound::SdlSoundDriver>());

    IDirectSound* device = nullptr;
    const HRESULT created = DirectSoundCreate(nullptr, &device, nullptr);
    if (created == DSERR_NODRIVER) {
        dsound::SelectSoundDriver(nullptr);
        GTEST_SKIP() << "SDL has no disk audio driver here";
    }
    ASSERT_EQ(created, DS_OK);
    EXPECT_EQ(dsound::SelectedSoundDriver()->Module(), "disk");
    ASSERT_EQ(device->SetCooperativeLevel(HeadlessDevice::Window(), DSSCL_PRIORITY), DS_OK);

    WAVEFORMATEX format = dsound::PcmFormat(1, 22050, 16);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 8, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* p = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    const int16_t pattern[4] = {1000, 2000, 3000, 4000};
    std::memcpy(p, pattern, sizeof pattern);
    ASSERT_EQ(buffer->Unlock(p, n, nullptr, 0), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    auto recorded = [&] {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    for (int waited = 0; recorded().size() < 8192 && waited < 1000; ++waited)
        usleep(10000);
    buffer->Release();
    device->Release();
    dsound::SelectSoundDriver(nullptr);

    const std::string bytes = recorded();
    ASSERT_GE(bytes.size(), 8192u);
    // Somewhere in the first period the pattern appears on both channels.
    const int16_t expected[8] = {1000, 1000, 2000, 2000, 3000, 3000, 4000, 4000};
    const std::string needle(reinterpret_cast<const char*>(expected), sizeof expected);
    EXPECT_NE(bytes.find(needle), std::string::npos);
    std::remove(path.c_str());
}

} // namespace
