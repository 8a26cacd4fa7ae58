// DsndStream's streaming thread: filling the half-buffers, fades, requests and the end.
#include "base/kov/kovtimer.h"
#include "sound/dsnd_stream.h"
#include "sound/dsnd_volume.h"

#include <algorithm>
#include <cstring>

namespace dbtl {

namespace {

std::atomic<DsndStreamObserver*> g_observer{nullptr};

// The fade's curve: each halving of the volume costs 5.5 dB.
constexpr float kFadeCurve = 0.005f;
// The count of silent halves at which the last sound has been heard.
constexpr std::uint32_t kSilentHalvesToEnd = 3;

} // namespace

void DsndStream::_SetObserver(DsndStreamObserver* observer)
{
    g_observer = observer;
}

std::uint32_t DsndStream::_ThreadMain(void* argument)
{
    auto* stream = static_cast<DsndStream*>(argument);
    stream->_Work();
    if (DsndStreamObserver* observer = g_observer.load())
        observer->Ended(*stream);
    return 1;
}

void DsndStream::_Work()
{
    lock_.Lock();
    flags_ = kRunning;
    controlEvent_.Reset();
    notifyEvent_.Reset();
    timeout_ = kInfinite;
    if (DsndList::_DATA* entry = playlist_->_GetCurrent())
        entry->wave.BeginDecode();
    entryDelivered_ = false;
    std::uint32_t silent = 0;
    if (_Begin(silent))
        _Serve(silent);
    _End();
}

bool DsndStream::_LockBuffer(std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags, void*& area,
                             std::uint32_t& areaBytes)
{
    if (buffer_->Lock(offset, bytes, &area, &areaBytes, nullptr, nullptr, flags) == DS_OK)
        return true;
    buffer_->Restore();
    return buffer_->Lock(offset, bytes, &area, &areaBytes, nullptr, nullptr, flags) == DS_OK;
}

bool DsndStream::_Begin(std::uint32_t& silent)
{
    buffer_->SetVolume(DsndVolumeToDb(baseVolume_, 0));
    buffer_->SetFrequency(DSBFREQUENCY_ORIGINAL);
    buffer_->SetCurrentPosition(0);
    void* area = nullptr;
    std::uint32_t areaBytes = 0;
    if (!_LockBuffer(0, 0, DSBLOCK_ENTIREBUFFER, area, areaBytes))
        return false;
    if (_FillBuffer())
        silent = 1;
    std::memcpy(area, halfBuffer_.Get(), std::min(areaBytes, halfSize_));
    // The second half's sound waits in the half buffer: the notification
    // at offset 0, which comes as the buffer starts, writes it.
    if (_FillBuffer())
        ++silent;
    buffer_->Unlock(area, areaBytes, nullptr, 0);
    if (buffer_->Play(0, 0, DSBPLAY_LOOPING) != DS_OK)
        return false;
    acknowledgeEvent_.Set();
    return true;
}

bool DsndStream::_WriteHalf(std::uint32_t offset)
{
    void* area = nullptr;
    std::uint32_t areaBytes = 0;
    if (!_LockBuffer(offset, halfSize_, 0, area, areaBytes))
        return false;
    std::memcpy(area, halfBuffer_.Get(), std::min(areaBytes, halfSize_));
    buffer_->Unlock(area, areaBytes, nullptr, 0);
    return true;
}

void DsndStream::_Serve(std::uint32_t silent)
{
    DEvent* const events[2] = {&notifyEvent_, &controlEvent_};
    std::uint32_t writeOffset = halfSize_;
    std::uint32_t refills = 0;
    for (;;) {
        const std::uint32_t timeout = timeout_;
        const std::uint32_t since = timeoutSince_;
        lock_.Unlock();
        if (DsndStreamObserver* observer = g_observer.load())
            observer->Waiting(*this, timeout, refills);
        const std::uint32_t woke = DEvent::WaitAny(events, 2, timeout, since);
        lock_.Lock();
        if (woke == kWaitObject0) {
            // A half has begun to play; once the third silent half was
            // written before it, the last sound has been heard in full.
            if (silent >= kSilentHalvesToEnd || !_WriteHalf(writeOffset))
                return;
            ++refills;
            writeOffset = writeOffset == 0 ? halfSize_ : 0;
            if (_FillBuffer())
                ++silent;
        } else if (woke == kWaitTimeout) {
            if (flags_ & kFading)
                _FadeStep();
        } else if (woke == kWaitObject0 + 1) {
            bool end = false;
            _CarryOutRequests(end);
            if (end)
                return;
        } else {
            return;
        }
    }
}

void DsndStream::_CarryOutRequests(bool& end)
{
    if (flags_ & kEndRequest) {
        flags_ &= ~kEndRequest;
        end = true;
        return;
    }
    if (flags_ & kFadeRequest) {
        const std::uint32_t now = kovTimerNow();
        fadeStart_ = now;
        nextFadeStep_ = std::min(fadeLength_, kFadeStep);
        timeout_ = nextFadeStep_;
        timeoutSince_ = now;
        flags_ = (flags_ & ~kFadeRequest) | kFading;
        acknowledgeEvent_.Set();
    }
    if (flags_ & kVolumeRequest) {
        if (flags_ & kFading) {
            flags_ &= ~kFading;
            timeout_ = kInfinite;
        }
        buffer_->SetVolume(DsndVolumeToDb(volumeFactor_ * baseVolume_, 0));
        flags_ &= ~kVolumeRequest;
        acknowledgeEvent_.Set();
    }
}

void DsndStream::_FadeStep()
{
    const std::uint32_t now = kovTimerNow();
    const std::uint32_t elapsed = now - fadeStart_;
    if (elapsed < fadeLength_ && timeout_ != 0) {
        const float left = 1.0f - static_cast<float>(elapsed) / static_cast<float>(fadeLength_);
        buffer_->SetVolume(DsndVolumeToDb(volumeFactor_ * baseVolume_ * left, kFadeCurve));
        // The next step not yet due; steps missed by a late wake-up are
        // skipped. None left before the end: silence comes at once.
        nextFadeStep_ += kFadeStep;
        while (nextFadeStep_ < fadeLength_ && nextFadeStep_ < elapsed)
            nextFadeStep_ += kFadeStep;
        timeout_ = nextFadeStep_ < fadeLength_ ? nextFadeStep_ - elapsed : 0;
        timeoutSince_ = now;
        return;
    }
    buffer_->SetVolume(DSBVOLUME_MIN);
    flags_ &= ~kFading;
    timeout_ = kInfinite;
}

void DsndStream::_End()
{
    if (DsndList::_DATA* entry = playlist_->_GetCurrent(); entry && entry->wave.decoding)
        entry->wave.EndDecode();
    buffer_->Stop();
    flags_ = 0;
    // Every way out is acknowledged, so no command waits for ever.
    acknowledgeEvent_.Set();
    lock_.Unlock();
}

bool DsndStream::_FillBuffer()
{
    std::uint8_t* const half = halfBuffer_.Get();
    DsndList::_DATA* entry = playlist_->_GetCurrent();
    if (!entry) {
        std::memset(half, silence_, halfSize_);
        return true;
    }
    std::uint32_t filled = 0;
    bool retried = false;
    for (;;) {
        const std::int32_t n = entry->wave.Read(half + filled, static_cast<std::int32_t>(halfSize_ - filled));
        if (n > 0) {
            filled += std::min(static_cast<std::uint32_t>(n), halfSize_ - filled);
            entryDelivered_ = true;
            retried = false;
            if (filled == halfSize_)
                return false;
            continue;
        }
        // A source may report one empty read before more data.
        if (!retried) {
            retried = true;
            continue;
        }
        if (entry->wave.decoding)
            entry->wave.EndDecode();
        // An entry that gave nothing in a whole pass has ended even when it
        // loops: repeating it would never fill the half.
        const bool more = entryDelivered_ ? playlist_->_Next() : playlist_->_Advance();
        entry = playlist_->_GetCurrent();
        if (!more || !entry) {
            std::memset(half + filled, silence_, halfSize_ - filled);
            return true;
        }
        entry->wave.Rewind();
        entry->wave.BeginDecode();
        entryDelivered_ = false;
        retried = false;
    }
}

} // namespace dbtl
