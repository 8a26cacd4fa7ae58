/*
 * Implements BgmPlayer: each name becomes a code-page-932 path of the current pack, is opened
 * there and handed to the sound manager as a stream. play stops the old music and rebuilds the
 * playlist from the intro and loop part. playSound keeps the one-shot slots packed in starting
 * order by shifting later streams down over a dropped one. The destructor clears manager_ after
 * stopAll, the only place it becomes null.
 */
#include "sound/bgm_player.h"

#include "base/kov/kovpath.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"

#include <string>

namespace {

// Wide and narrow name buffers hold this many units with the terminator.
constexpr std::size_t kNameCapacity = 128;

// The name in code page 932; false when a character has no place there.
bool ToCodePage(const char16_t* wide, std::string& narrow)
{
    // Checked by a round trip: a character that code page 932 cannot hold comes back different, so
    // the comparison fails.
    narrow = text::utf16ToSjis(wide);
    return text::sjisToUtf16(narrow) == wide;
}

} // namespace

BgmPlayer::BgmPlayer(dbtl::DsndManager& manager, std::span<const float, kTypeCount> typeVolumes, bool muted)
    : manager_(&manager), typeVolumes_(typeVolumes), muted_(muted)
{
}

BgmPlayer::~BgmPlayer()
{
    if (manager_) {
        stopAll();
        manager_ = nullptr;
    }
}

bool BgmPlayer::_OpenSound(const char16_t* directory, const char16_t* name, dbtl::DData& file)
{
    if (!name || !name[0])
        return false;
    char16_t made[kNameCapacity];
    // Adds the "ogg" extension; a result of the capacity or more means the name did not fit with
    // its terminator.
    if (kovPathMake(nullptr, kNameCapacity, made, name, u"ogg") >= kNameCapacity)
        return false;
    char16_t resolved[kNameCapacity];
    if (kovPathResolve(directory, resolved, kNameCapacity, made) >= kNameCapacity)
        return false;
    std::string narrow;
    // The narrow name must also stay below 128 bytes with its terminator.
    if (!ToCodePage(resolved, narrow) || narrow.size() >= kNameCapacity)
        return false;
    if (!lfmIsPackDataExist(lfmCurrentPack, narrow.c_str()))
        return false;
    lfmOpenPackData(lfmCurrentPack, file, narrow.c_str());
    return true;
}

void BgmPlayer::play(const char16_t* directory, const char16_t* intro, const char16_t* loopPart, bool loop)
{
    stop();
    // The playlist is created before any part opens, so getPlaylist shows one after every play,
    // even when no stream is made.
    playlist_.Create();
    bool started = false;
    dbtl::DData file;
    if (_OpenSound(directory, intro, file)) {
        playlist_->Add(file, 0);
        // The same DData is reused for the loop part, so it is closed after each Add.
        file.Close();
        started = true;
    }
    if (_OpenSound(directory, loopPart, file)) {
        playlist_->Add(file, loop ? -1 : 0);
        file.Close();
        started = true;
    }
    if (!started || muted_)
        return;
    // The stream is made from the whole playlist, so intro and loop part play back to back on one
    // stream.
    music_ = manager_->CreateStream(playlist_);
    if (music_)
        music_->Play(typeVolumes_[0]);
}

void BgmPlayer::_DropSound(std::uint32_t slot)
{
    // Every later slot moves down by one, keeping slot 0 the oldest and the empty slots at the
    // end.
    for (std::uint32_t i = slot; i + 1 < kSoundSlots; ++i)
        sounds_[i] = std::move(sounds_[i + 1]);
    // The last slot is released so that it ends empty whatever the shift left there.
    sounds_[kSoundSlots - 1].Release();
}

void BgmPlayer::playSound(std::uint32_t type, const char16_t* directory, const char16_t* name)
{
    if (type >= kTypeCount)
        return;
    std::uint32_t slot = 0;
    // The loop stops at the first empty slot, which the packing makes the first free one.
    while (slot < kSoundSlots && sounds_[slot]) {
        // Flags of 0 mark an ended sound: its slot is dropped and the same index is checked again,
        // since the next sound now sits there.
        if (sounds_[slot]->GetFlags() == 0)
            _DropSound(slot);
        else
            ++slot;
    }
    // All three still play: the oldest is cut off before the file is opened, so a missing file
    // still costs the oldest sound.
    if (slot == kSoundSlots) {
        _DropSound(0);
        slot = kSoundSlots - 1;
    }
    dbtl::DData file;
    if (!_OpenSound(directory, name, file))
        return;
    sounds_[slot] = manager_->CreateStreamFromFile(file);
    file.Close();
    if (sounds_[slot])
        sounds_[slot]->Play(typeVolumes_[type]);
}

void BgmPlayer::stop()
{
    if (music_)
        music_->Stop();
    music_.Release();
    playlist_.Release();
}

void BgmPlayer::fadeOut(std::int32_t length)
{
    if (music_)
        music_->FadeOut(length < 0 ? 1 : length);
}

void BgmPlayer::setVolume(float factor)
{
    // Only the music's volume changes; the one-shot sounds keep theirs.
    if (music_)
        music_->SetVolume(factor);
}

void BgmPlayer::stopAll()
{
    stop();
    for (dbtl::rcptr<dbtl::DsndStream>& sound : sounds_)
        sound.Release();
}
