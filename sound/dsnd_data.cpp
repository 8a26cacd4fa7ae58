/*
 * Holds one sound's wave data for the manager and hands out voices over it. CreateBuffer first
 * duplicates the head voice's buffer, which shares its memory. Only when that fails does it create
 * a new buffer and decode the whole sound into it. Voices are listed without a count. When the
 * last one leaves through _RemoveBuffer, or Release runs, the data closes its wave and leaves the
 * manager's list. owner_ serves as the loaded flag.
 */
#include "sound/dsnd_data.h"

#include "base/dbtl/dtext.h"
#include "sound/dsnd_manager.h"
#include "sound/sound_warning.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace dbtl {

namespace {

// A voice is made for mixing, with a volume and a rate of its own, and keeps
// playing while the window is in the background.
constexpr std::uint32_t kVoiceCaps = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME |
                                     DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE;

} // namespace

DsndData::~DsndData()
{
    Release();
}

bool DsndData::Load(DData& file, const char* name, DsndManager* manager)
{
    // owner_ is set before the open so that a failed Load can tear down through Release. Its
    // RemoveData finds nothing there, since the manager lists a data only after Load succeeds.
    if (owner_)
        return false;
    owner_ = manager;
    DStrCopy(name_, name);
    // kLargestPcm is 33554432 bytes; a longer sound counts as unreadable.
    if (!wave_.Open(file) || wave_.pcmLength > kLargestPcm) {
        SoundWarning("DsndData", "Can't read wave data", file.GetName());
        Release();
        return false;
    }
    return true;
}

bool DsndData::Release()
{
    if (!owner_)
        return false;
    // Without an owner the voices below only leave the list.
    DsndManager* former = std::exchange(owner_, nullptr);
    // Each voice's Release unlinks it through _RemoveBuffer. With owner_ already null that call
    // stops after the unlink, so the loop empties the list.
    while (voices_.GetCount() != 0)
        voices_.GetHead()->Release();
    voices_._Destroy();
    wave_.Close();
    name_[0] = '\0';
    former->RemoveData(this);
    return true;
}

rcptr<DsndBuffer> DsndData::CreateBuffer(std::uint32_t flags, std::uint32_t priority)
{
    if (!owner_ || !owner_->GetDevice())
        return {};
    rcptr<DsndBuffer> voice = _DuplicateBuffer(flags, priority);
    if (!voice)
        voice = _NewBuffer(flags, priority);
    return voice;
}

rcptr<DsndBuffer> DsndData::_DuplicateBuffer(std::uint32_t flags, std::uint32_t priority)
{
    if (voices_.GetCount() == 0)
        return {};
    IDirectSoundBuffer* copy = nullptr;
    if (owner_->GetDevice()->DuplicateSoundBuffer(voices_.GetHead()->GetVoice(0), &copy) != DS_OK)
        return {};
    return _AddVoice(copy, flags, priority);
}

rcptr<DsndBuffer> DsndData::_NewBuffer(std::uint32_t flags, std::uint32_t priority)
{
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = kVoiceCaps;
    desc.dwBufferBytes = wave_.pcmLength;
    desc.lpwfxFormat = &wave_.format;
    IDirectSoundBuffer* buffer = nullptr;
    if (owner_->GetDevice()->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK)
        return {};
    rcptr<DsndBuffer> voice = _AddVoice(buffer, flags, priority);
    if (voice)
        _DecodeInto(*voice);
    return voice;
}

rcptr<DsndBuffer> DsndData::_AddVoice(IDirectSoundBuffer* buffer, std::uint32_t flags, std::uint32_t priority)
{
    rcptr<DsndBuffer> voice;
    // If making the voice throws, the buffer's reference is given back before the exception goes
    // on.
    try {
        voice.Create();
    } catch (...) {
        buffer->Release();
        throw;
    }
    if (!voice->Create(this, buffer, flags, priority)) {
        buffer->Release();
        return {};
    }
    // The voice keeps its list position so that _RemoveBuffer can unlink it without a search.
    voice->position_ = voices_.AddTail(rcptr<DsndBuffer>::Unowned(voice.Get()));
    return voice;
}

void DsndData::_DecodeInto(DsndBuffer& voice)
{
    IDirectSoundBuffer* buffer = voice.GetVoice(0);
    void* memory = nullptr;
    std::uint32_t size = 0;
    if (buffer->Lock(0, 0, &memory, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) != DS_OK)
        return;
    auto* bytes = static_cast<std::uint8_t*>(memory);
    std::uint32_t filled = 0;
    // Rewinding first lets a later decode start again at the first sample.
    wave_.Rewind();
    if (wave_.BeginDecode()) {
        while (filled < size) {
            const std::int32_t got = wave_.Read(bytes + filled, static_cast<std::int32_t>(size - filled));
            // A 0 (end of data) and a -1 (closed) both stop the fill early.
            if (got <= 0)
                break;
            filled += std::min(static_cast<std::uint32_t>(got), size - filled);
        }
        wave_.EndDecode();
    }
    // What the decode does not give is silence, whatever the buffer held.
    std::memset(bytes + filled, wave_.format.wBitsPerSample == 8 ? 0x80 : 0, size - filled);
    buffer->Unlock(memory, size, nullptr, 0);
}

rcptr<DsndData> DsndData::_RemoveBuffer(DsndBuffer& voice)
{
    if (voice.position_) {
        voices_.RemoveAt(voice.position_);
        voice.position_.Release();
    }
    // While voices remain, or during Release (owner_ already null), nothing more happens here.
    if (voices_.GetCount() != 0 || !owner_)
        return {};
    DsndManager* former = std::exchange(owner_, nullptr);
    wave_.Close();
    name_[0] = '\0';
    // The manager's reference goes back to the caller, so the data outlives this call until
    // DsndBuffer::Release drops it.
    return former->RemoveData(this);
}

} // namespace dbtl
