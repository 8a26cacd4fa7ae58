/*
 * Opens the device and its primary buffer and owns the lists of sounds and streams. Create runs
 * each step only if the earlier ones succeeded, and it undoes a failure through Release. Release
 * takes down the streams, then the sounds, then the primary buffer, then the device.
 */
#include "sound/dsnd_manager.h"

#include "base/dbtl/ddebug.h"
#include "platform/sound/pcm_format.h"
#include "sound/dsnd_data.h"

namespace dbtl {

DsndManager::~DsndManager()
{
    Release();
}

bool DsndManager::_LogDefaultDevice(GUID* guid, const char* description, const char* module, void* context)
{
    // Only the enumerated device whose GUID equals the context is logged; the context is null
    // here, which selects the default device. Returning true moves on to the next device.
    if (static_cast<void*>(guid) != context)
        return true;
    DDebug& log = DDebug::Global();
    log.Print("[Dsnd] device \"");
    if (description)
        log.Print(description);
    log.Print("\" driver \"");
    if (module)
        log.Print(module);
    log.Print("\"\n");
    return false;
}

bool DsndManager::Create(HWND window)
{
    if (device_)
        return false;
    bool made = DirectSoundCreate(nullptr, &device_, nullptr) == DS_OK;
    if (made) {
        // The enumeration only logs; it cannot make Create fail.
        DirectSoundEnumerateA(&_LogDefaultDevice, nullptr);
        made = device_->SetCooperativeLevel(window, DSSCL_PRIORITY) == DS_OK;
    }
    if (made && !primary_) {
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        made = device_->CreateSoundBuffer(&desc, &primary_, nullptr) == DS_OK;
    }
    if (made) {
        const WAVEFORMATEX format = dsound::PcmFormat(2, 22050, 16);
        made = primary_->SetFormat(&format) == DS_OK;
    }
    if (!made) {
        Release();
        return false;
    }
    // The assignment clears the capability bits, so buffer requests are never granted them.
    flags_ = kCreated;
    DDebug::Global().Print("[Dsnd] Create mode");
    DDebug::Global().Print("\n");
    return true;
}

bool DsndManager::Release()
{
    if (!device_)
        return false;
    while (streams_.GetCount() != 0)
        streams_.GetHead()->Release();
    streams_._Destroy();
    while (sounds_.GetCount() != 0) {
        // The counted copy keeps the data alive while its Release takes it off the list.
        const rcptr<DsndData> data = sounds_.GetHead();
        data->Release();
    }
    sounds_._Destroy();
    if (primary_) {
        primary_->Release();
        primary_ = nullptr;
    }
    device_->Release();
    device_ = nullptr;
    flags_ &= ~(k3DControl | kDeferLocation | kCreated);
    return true;
}

rcptr<DsndStream> DsndManager::CreateStream(const rcptr<DsndList>& playlist)
{
    rcptr<DsndStream> stream;
    if (!device_)
        return stream;
    stream.Create();
    if (!stream->Create(playlist, this)) {
        stream.Release();
        return stream;
    }
    // The stored position lets _RemoveStream unlink the stream without a search.
    stream->_listPosition = streams_.AddTail(rcptr<DsndStream>::Unowned(stream.Get()));
    return stream;
}

rcptr<DsndStream> DsndManager::CreateStreamFromFile(DData& file)
{
    rcptr<DsndList> playlist;
    playlist.Create();
    // An unreadable file leaves the playlist empty. The stream's Create refuses an empty playlist,
    // so the result is empty.
    playlist->Add(file, 0);
    return CreateStream(playlist);
}

void DsndManager::_RemoveStream(const DList<DsndStream>::Position& position)
{
    if (position)
        streams_.RemoveAt(position);
}

} // namespace dbtl
