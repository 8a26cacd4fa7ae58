/*
 * Streams a playlist through a looping buffer fed by a worker thread. Create sizes the buffer from
 * the first entry's format and puts notifications at its start and middle. Play rewinds the
 * playlist, starts the worker and waits for its acknowledgement. Play runs only when flags_ is 0,
 * and the other calls only when it is not. Those calls set request bits under lock_ and signal
 * controlEvent_.
 */
#include "sound/dsnd_stream.h"

#include "platform/sound/pcm_format.h"
#include "sound/dsnd_manager.h"

namespace dbtl {

namespace {
// Global focus, position notification, volume, frequency, software mixing.
constexpr std::uint32_t kBufferCaps = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME |
                                      DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE;
} // namespace

DsndStream::~DsndStream()
{
    Release();
}

bool DsndStream::Create(const rcptr<DsndList>& playlist, DsndManager* manager)
{
    if (manager_ || !manager || !playlist)
        return false;
    const DsndList::_DATA* first = playlist->_GetFirst();
    if (!first)
        return false;
    // manager_ is set before anything can fail, so Release can undo a partial Create.
    manager_ = manager;
    playlist_ = playlist;

    // The device's rules come first: the sizes below follow from the format.
    WAVEFORMATEX format = first->wave.format;
    IDirectSound* device = manager->GetDevice();
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = kBufferCaps;
    // The buffer holds two seconds of sound: 22050 Hz stereo 16-bit gives 88200 bytes a second, a
    // 176400-byte buffer and a halfSize_ of 88200.
    desc.dwBufferBytes = 2 * format.nAvgBytesPerSec;
    desc.lpwfxFormat = &format;
    bool made = device && dsound::IsPlayablePcm(format) && device->CreateSoundBuffer(&desc, &buffer_, nullptr) == DS_OK;
    if (made) {
        halfSize_ = format.nAvgBytesPerSec;
        halfBuffer_.Alloc(halfSize_);
        // 8-bit PCM is unsigned and silent at 0x80; 16-bit PCM is signed and silent at 0.
        silence_ = format.wBitsPerSample == 8 ? 0x80 : 0;
        made = notifyEvent_.Create(false, false) &&
               buffer_->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify_)) == DS_OK;
    }
    if (made) {
        const DSBPOSITIONNOTIFY positions[2] = {{0, &notifyEvent_}, {desc.dwBufferBytes / 2, &notifyEvent_}};
        made = notify_->SetNotificationPositions(2, positions) == DS_OK;
    }
    // flags_ is cleared even when a step failed, so the Stop inside Release returns at once.
    flags_ = 0;
    made = made && controlEvent_.Create(false, false) && acknowledgeEvent_.Create(false, false);
    if (!made) {
        Release();
        return false;
    }
    return true;
}

void DsndStream::_JoinWorker()
{
    worker_.Wait(kInfinite);
    worker_.Close();
}

void DsndStream::Play(float volume)
{
    lock_.Lock();
    if (!manager_ || flags_ != 0) {
        lock_.Unlock();
        return;
    }
    // An ended worker may still be on its way out after letting the lock go.
    _JoinWorker();
    playlist_->Rewind();
    baseVolume_ = volume;
    volumeFactor_ = 1.0f;
    // An earlier worker's last signal must not release this Play.
    acknowledgeEvent_.Reset();
    const bool started = worker_.Start(&_ThreadMain, this);
    lock_.Unlock();
    // A thread that never started cannot acknowledge, so Play waits only when the start succeeded.
    if (started)
        acknowledgeEvent_.Wait(kInfinite);
}

void DsndStream::Stop()
{
    lock_.Lock();
    if (flags_ == 0) {
        lock_.Unlock();
        return;
    }
    flags_ |= kEndRequest;
    controlEvent_.Set();
    lock_.Unlock();
    worker_.Wait(kInfinite);
}

void DsndStream::_Request(std::uint32_t bit)
{
    // Entered with lock_ held. The reset comes first so that only the answer to this request wakes
    // the caller, who then waits without the lock.
    acknowledgeEvent_.Reset();
    flags_ |= bit;
    controlEvent_.Set();
    lock_.Unlock();
    acknowledgeEvent_.Wait(kInfinite);
}

void DsndStream::SetVolume(float factor)
{
    lock_.Lock();
    // A factor given while a volume change is still pending is dropped.
    if (flags_ == 0 || (flags_ & kVolumeRequest)) {
        lock_.Unlock();
        return;
    }
    volumeFactor_ = factor;
    _Request(kVolumeRequest);
}

void DsndStream::FadeOut(std::int32_t length)
{
    lock_.Lock();
    if (flags_ == 0 || (flags_ & (kFadeRequest | kFading))) {
        lock_.Unlock();
        return;
    }
    // A negative length becomes 1 (for example, -5 gives 1), and 0 stays 0.
    fadeLength_ = length < 0 ? 1 : static_cast<std::uint32_t>(length);
    _Request(kFadeRequest);
}

bool DsndStream::Release()
{
    if (!manager_)
        return false;
    // Stop ends a running worker. The join then collects it, or collects a worker that had already
    // ended.
    Stop();
    _JoinWorker();
    manager_->_RemoveStream(_listPosition);
    _listPosition.Release();
    halfBuffer_.Release();
    if (notify_) {
        notify_->Release();
        notify_ = nullptr;
    }
    if (buffer_) {
        buffer_->Release();
        buffer_ = nullptr;
    }
    acknowledgeEvent_.Close();
    controlEvent_.Close();
    notifyEvent_.Close();
    // A null manager_ makes any later Release, the destructor's included, return false.
    manager_ = nullptr;
    playlist_.Release();
    return true;
}

} // namespace dbtl
