#pragma once

#include "base/pack/lfm.h"
#include "tests/base/memory_pack.h"
#include "platform/sound/headless_output.h"
#include "riff_writer.h"
#include "sound/dsnd_manager.h"
#include "tools/wave/wave_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A mono 16-bit WAVE at the mixing rate whose every sample is `value`.
inline riff::Bytes ToneWave(uint32_t frames, int16_t value)
{
    std::string error;
    const std::string file = tools::Wave16File(1, 22050, std::vector<int16_t>(frames, value), error);
    EXPECT_EQ(error, "");
    return riff::Bytes(file.begin(), file.end());
}

inline HWND SoundWindow()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
}

// A sound manager on the headless device, pumped by hand, and the pack
// registered as the engine's current one.
class SoundPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dsound::SelectSoundDriver(driver);
        ASSERT_TRUE(sound.Create(SoundWindow()));
        lfmTerm();
        pack.Create();
        lfmRegistOverride(pack);
        lfmCurrentPack = lfmRegistPack("");
    }
    void TearDown() override
    {
        lfmTerm();
        dsound::SelectSoundDriver(nullptr);
    }

    void Put(const std::string& name, const riff::Bytes& bytes)
    {
        pack->files[name] = std::string(bytes.begin(), bytes.end());
    }
    void Put(const std::string& name, const std::string& text) { pack->files[name] = text; }

    // The left channel of the next frames of the mix.
    std::vector<int16_t> PumpLeft(uint32_t frames)
    {
        const std::vector<int16_t> both = driver->Output()->Pump(frames);
        std::vector<int16_t> left;
        for (std::size_t i = 0; i < both.size(); i += 2)
            left.push_back(both[i]);
        return left;
    }

    std::shared_ptr<dsound::HeadlessSoundDriver> driver = std::make_shared<dsound::HeadlessSoundDriver>();
    dbtl::DsndManager sound;
    dbtl::rcptr<MemoryPack> pack;
};
