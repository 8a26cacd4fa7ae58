#include "platform/sound/sdl_output.h"
#include "sound/dsnd_manager.h"
#include "sound/dsnd_stream.h"

#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

// The streams' threads at work together with the main thread and a mixing
// thread, for ThreadSanitizer.
namespace {

using dbtl::DsndStream;
using stream_test::Concat;
using stream_test::Frames;
using stream_test::Playlist;
using stream_test::Samples;
using stream_test::StreamFixture;
using stream_test::StreamWatch;
using stream_test::Wave;
using stream_test::Window;

using DsndStreamThreads = StreamFixture;

// A mixing thread plays on, one second at a time, each after the worker has
// refilled the half before it, while the main thread keeps commanding.
TEST_F(DsndStreamThreads, CommandsWhileTheWorkerRefills)
{
    const Samples sound = Frames(11025, 1);
    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(sound), -1}}));
    ASSERT_TRUE(stream);
    stream->Play(1.0f);
    watch.AwaitRefills(*stream, 1);
    std::atomic<bool> mixed{false};
    std::thread mixer([&] {
        for (uint32_t refill = 2; refill < 12; ++refill)
            PumpSecond(*stream, refill);
        mixed = true;
    });
    int commands = 0;
    while (!mixed.load()) {
        stream->SetVolume(0.5f);
        stream->FadeOut(commands % 2 == 0 ? 0 : 3);
        stream->SetVolume(1.0f);
        ++commands;
    }
    mixer.join();
    EXPECT_EQ(stream->GetFlags(), DsndStream::kRunning);
    EXPECT_EQ(PumpSecond(*stream, 12), Concat({sound, sound})) << "at full volume again after " << commands;
    stream->Stop();
    EXPECT_EQ(stream->GetFlags(), 0u);
}

TEST_F(DsndStreamThreads, StreamsAreMadePlayedStoppedAndDestroyedOverAndOver)
{
    const std::string sound = Wave(Frames(2205, 1));
    dbtl::rcptr<DsndStream> kept;
    for (int i = 0; i < 24; ++i) {
        dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{sound, i % 3 - 1}}));
        ASSERT_TRUE(stream);
        stream->Play(1.0f);
        if (i % 4 == 1)
            stream->FadeOut(0);
        if (i % 4 == 2)
            stream->SetVolume(0.25f);
        if (i % 2 == 0) {
            stream->Stop();
            stream->Play(0.5f);
        }
        if (i % 5 == 0)
            kept = stream; // the previous one kept is destroyed while it plays
    }
    // The last one kept is released with the manager.
    ASSERT_TRUE(kept);
    manager.Release();
    EXPECT_EQ(kept->GetFlags(), 0u);
}

// SDL's "disk" audio driver mixes on SDL's own thread into a file, at a pace
// well above real time but slow enough for the worker to keep ahead.
TEST(DsndStreamSdl, AStreamPlaysThroughTheDiskDriverToItsEnd)
{
    const std::string path = ::testing::TempDir() + "dsnd_stream_disk_" + std::to_string(getpid()) + ".raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    dsound::SelectSoundDriver(std::make_shared<dsound::SdlSoundDriver>());
    StreamWatch watch;
    const Samples sound = Frames(4410, 100);
    {
        dbtl::DsndManager manager;
        if (!manager.Create(Window())) {
            dsound::SelectSoundDriver(nullptr);
            GTEST_SKIP() << "SDL has no disk audio driver here";
        }
        dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(sound), 0}}));
        ASSERT_TRUE(stream);
        stream->Play(1.0f);
        watch.AwaitEnds(*stream, 1);
        EXPECT_EQ(stream->GetFlags(), 0u);
    }
    dsound::SelectSoundDriver(nullptr);
    std::ifstream file(path, std::ios::binary);
    const std::string recorded{std::istreambuf_iterator<char>(file), {}};
    const std::string expected(reinterpret_cast<const char*>(sound.data()), sound.size() * sizeof(int16_t));
    EXPECT_NE(recorded.find(expected), std::string::npos);
    std::remove(path.c_str());
}

} // namespace
