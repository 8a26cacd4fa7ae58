#pragma once

#include "base/dbtl/ddata.h"
#include "platform/sound/headless_output.h"
#include "platform/sound/pcm_format.h"
#include "sound/dsnd_manager.h"
#include "sound/dsnd_stream.h"
#include "tools/wave/wave_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace stream_test {

using Samples = std::vector<int16_t>;

// Follows every stream's worker through the observer seam: the waits it
// entered (time limit, refills, the buffer's volume at that moment) and its
// ends. A "run" of a stream is its waits since its worker last ended.
class StreamWatch : public dbtl::DsndStreamObserver {
public:
    struct Wait {
        uint32_t timeout;
        uint32_t refills;
        int32_t volume;
        bool operator==(const Wait&) const = default;
    };

    StreamWatch() { dbtl::DsndStream::_SetObserver(this); }
    ~StreamWatch() { dbtl::DsndStream::_SetObserver(nullptr); }
    StreamWatch(const StreamWatch&) = delete;
    StreamWatch& operator=(const StreamWatch&) = delete;

    void Waiting(dbtl::DsndStream& stream, uint32_t timeout, uint32_t refills) override
    {
        int32_t volume = 1;
        stream.GetBuffer()->GetVolume(&volume);
        std::lock_guard lock(mutex_);
        records_[&stream].waits.push_back({timeout, refills, volume});
        changed_.notify_all();
    }

    void Ended(dbtl::DsndStream& stream) override
    {
        std::lock_guard lock(mutex_);
        Record& record = records_[&stream];
        ++record.ends;
        record.runStart = record.waits.size();
        changed_.notify_all();
    }

    // Until the stream's worker, in its current run, waits having refilled
    // `refills` halves.
    void AwaitRefills(const dbtl::DsndStream& stream, uint32_t refills)
    {
        Await([&](const Record& r) {
            for (size_t i = r.runStart; i < r.waits.size(); ++i) {
                if (r.waits[i].refills >= refills)
                    return true;
            }
            return false;
        }, stream);
    }

    void AwaitEnds(const dbtl::DsndStream& stream, int ends)
    {
        Await([&](const Record& r) { return r.ends >= ends; }, stream);
    }

    // Until the stream has entered `count` waits in all.
    void AwaitWaits(const dbtl::DsndStream& stream, size_t count)
    {
        Await([&](const Record& r) { return r.waits.size() >= count; }, stream);
    }

    std::vector<Wait> Waits(const dbtl::DsndStream& stream)
    {
        std::lock_guard lock(mutex_);
        return records_[&stream].waits;
    }

    // By address, so that it may be asked about a stream already destroyed.
    int Ends(const dbtl::DsndStream* stream)
    {
        std::lock_guard lock(mutex_);
        return records_[stream].ends;
    }
    int Ends(const dbtl::DsndStream& stream) { return Ends(&stream); }

private:
    struct Record {
        std::vector<Wait> waits;
        size_t runStart = 0;
        int ends = 0;
    };

    template <class Done>
    void Await(Done done, const dbtl::DsndStream& stream)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done(records_[&stream]); });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<const dbtl::DsndStream*, Record> records_;
};

// Interleaved 16-bit stereo frames whose left samples count up from `start`
// and whose right samples count down from -start: every frame differs, so a
// gap or a repeat shows.
inline Samples Frames(size_t frames, int16_t start)
{
    Samples out;
    for (size_t i = 0; i < frames; ++i) {
        out.push_back(static_cast<int16_t>(start + i));
        out.push_back(static_cast<int16_t>(-start - static_cast<int>(i)));
    }
    return out;
}

inline Samples Silence(size_t frames)
{
    return Samples(frames * 2, 0);
}

inline Samples Concat(std::initializer_list<Samples> parts)
{
    Samples out;
    for (const Samples& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string Wave(const WAVEFORMATEX& format, const void* pcm, size_t bytes)
{
    return tools::WavePcmFile(format, std::string(static_cast<const char*>(pcm), bytes));
}

// A WAVE file of 22050 Hz 16-bit stereo frames.
inline std::string Wave(const Samples& frames)
{
    return Wave(dsound::PcmFormat(2, 22050, 16), frames.data(), frames.size() * sizeof(int16_t));
}

inline bool OpenBytes(dbtl::DData& stream, const std::string& bytes, const char* name = "sound.wav")
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(bytes.size() + 1);
    std::memcpy(block.Get(), bytes.data(), bytes.size());
    return stream.OpenMemory(name, block, static_cast<int64_t>(bytes.size()), dbtl::DData::kRead);
}

struct Entry {
    std::string file;
    int32_t loopCount;
};

inline dbtl::rcptr<dbtl::DsndList> Playlist(std::initializer_list<Entry> entries)
{
    dbtl::rcptr<dbtl::DsndList> list;
    list.Create();
    for (const Entry& e : entries) {
        dbtl::DData file;
        EXPECT_TRUE(OpenBytes(file, e.file));
        EXPECT_TRUE(list->Add(file, e.loopCount));
    }
    return list;
}

inline HWND Window()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
}

// A sound manager on the headless device, pumped by hand, with the workers
// watched.
class StreamFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kSecond = 22050;

    void SetUp() override
    {
        dsound::SelectSoundDriver(driver);
        ASSERT_TRUE(manager.Create(Window()));
    }
    void TearDown() override
    {
        manager.Release();
        dsound::SelectSoundDriver(nullptr);
    }

    Samples Pump(uint32_t frames) { return driver->Output()->Pump(frames); }

    // Plays one second more and waits for the worker to refill the half
    // that has just played: its `refills`-th since it started.
    Samples PumpSecond(const dbtl::DsndStream& stream, uint32_t refills)
    {
        Samples heard = Pump(kSecond);
        watch.AwaitRefills(stream, refills);
        return heard;
    }

    std::shared_ptr<dsound::HeadlessSoundDriver> driver = std::make_shared<dsound::HeadlessSoundDriver>();
    StreamWatch watch;
    dbtl::DsndManager manager;
};

} // namespace stream_test
