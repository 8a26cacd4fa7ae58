#pragma once

#include "base/dbtl/devent.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dsection.h"
#include "base/dbtl/dthread.h"
#include "base/dbtl/rcptr.h"
#include "platform/sound/dsound.h"
#include "sound/dsnd_list.h"

#include <atomic>
#include <cstdint>

namespace dbtl {

class DsndManager;
class DsndStream;

// Sees the workers of every stream: each time one is about to wait (with
// the time limit of that wait and the count of halves it has refilled since
// it started) and when one ends, both outside the stream's lock. Tests
// follow the workers through it instead of sleeping.
class DsndStreamObserver {
public:
    virtual void Waiting(DsndStream& stream, std::uint32_t timeout, std::uint32_t refills) = 0;
    virtual void Ended(DsndStream& stream) = 0;

protected:
    ~DsndStreamObserver() = default;
};

// A playlist streamed through one device buffer of two seconds, split in
// two halves of one second. A worker thread of its own refills the half
// that has just played with the next second of the playlist, repeats
// looping entries and stops once the playlist has run out and its last
// sound has been heard. The main thread steers it with commands that it
// hands to the worker under the stream's lock and that the worker
// acknowledges. Every command on a stream that is not created (or was
// released) does nothing.
class DsndStream : public DObject {
public:
    // Bits of the flags word.
    static constexpr std::uint32_t kRunning = 0x01;
    static constexpr std::uint32_t kEndRequest = 0x02;
    static constexpr std::uint32_t kFadeRequest = 0x10;
    static constexpr std::uint32_t kFading = 0x20;
    static constexpr std::uint32_t kVolumeRequest = 0x40;
    // Milliseconds between the volume steps of a fade.
    static constexpr std::uint32_t kFadeStep = 50;

    DsndStream() = default;
    DsndStream(const DsndStream&) = delete;
    DsndStream& operator=(const DsndStream&) = delete;
    ~DsndStream() override;

    // Makes the buffer for the playlist's format (which must be one the
    // device plays), its half-boundary notifications and the events. False
    // when already created, without a playlist or entries, or when any step
    // fails (then nothing is held). Called by DsndManager::CreateStream.
    bool Create(const rcptr<DsndList>& playlist, DsndManager* manager);
    // Rewinds the playlist and starts a worker at the volume (0..1); returns
    // once the worker plays or has ended. Nothing while a worker runs.
    void Play(float volume);
    // Ends the worker and returns once it has ended.
    void Stop();
    // The volume becomes factor x the volume of Play; abandons a fade.
    void SetVolume(float factor);
    // Fades the sound out over `length` ms (a negative length counts as 1)
    // from the volume in effect; the stream then plays on silently. Nothing
    // while a fade runs.
    void FadeOut(std::int32_t length);
    // Ends the worker, leaves the manager's list and frees everything; the
    // object stays, empty. False when not created.
    bool Release();

    // 0 when no worker runs. May be read without the lock.
    std::uint32_t GetFlags() const { return flags_.load(); }
    IDirectSoundBuffer* GetBuffer() const { return buffer_; }

    // The worker's body; the argument is the stream.
    static std::uint32_t _ThreadMain(void* stream);
    // On the worker under the lock: fills the half buffer with the next
    // second of the playlist; true when silence went into it.
    bool _FillBuffer();
    // On the worker under the lock: copies the half buffer into the device
    // buffer's half at the offset (0 or the half size); false when the
    // buffer is lost and cannot be restored.
    bool _WriteHalf(std::uint32_t offset);

    // Null stops observing.
    static void _SetObserver(DsndStreamObserver* observer);

    // The stream's node in its manager's list.
    DList<DsndStream>::Position _listPosition;

private:
    // The worker, from taking the lock to letting it go for good.
    void _Work();
    // Fills both halves and starts the buffer; false when that fails.
    bool _Begin(std::uint32_t& silent);
    // Waits for half boundaries and requests until the worker is to end.
    void _Serve(std::uint32_t silent);
    void _CarryOutRequests(bool& end);
    void _FadeStep();
    void _End();
    // Locks the buffer, with one Restore and one more try when it is lost.
    bool _LockBuffer(std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags, void*& area,
                     std::uint32_t& areaBytes);
    // Waits for the worker's end, if there ever was one, and lets it go.
    void _JoinWorker();
    // Under the lock, with a worker running: hands it the request bit and
    // waits, outside the lock, for the acknowledgement.
    void _Request(std::uint32_t bit);

    DsndManager* manager_ = nullptr;
    rcptr<DsndList> playlist_;
    IDirectSoundBuffer* buffer_ = nullptr;
    IDirectSoundNotify* notify_ = nullptr;
    DSection lock_;
    DEvent notifyEvent_;
    DEvent controlEvent_;
    DEvent acknowledgeEvent_;
    float volumeFactor_ = 1.0f;
    float baseVolume_ = 1.0f;
    DThread worker_;
    std::atomic<std::uint32_t> flags_{0};
    rcptr<std::uint8_t> halfBuffer_;
    std::uint32_t halfSize_ = 0;
    std::uint8_t silence_ = 0;
    // Whether the current entry gave any PCM since it last began decoding.
    bool entryDelivered_ = false;
    // Fade times are framework-clock milliseconds; the step is counted from
    // the fade's start, so the clock's wrap does not matter.
    std::uint32_t fadeStart_ = 0;
    std::uint32_t fadeLength_ = 0;
    std::uint32_t nextFadeStep_ = 0;
    // The worker's wait limit, counted from `timeoutSince_`.
    std::uint32_t timeout_ = kInfinite;
    std::uint32_t timeoutSince_ = 0;
};

} // namespace dbtl
