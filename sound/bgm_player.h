#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/rcptr.h"
#include "sound/dsnd_list.h"
#include "sound/dsnd_manager.h"
#include "sound/dsnd_stream.h"

#include <cstdint>
#include <span>

// The music player: background music and short one-shot sounds that scripts
// ask for by name, Ogg Vorbis files of the current pack streamed through the
// sound manager. The music is an intro played once followed by a part that
// may loop without end; up to three one-shot sounds play beside it, each on
// a stream of its own. Main thread only.
class BgmPlayer {
public:
    static constexpr std::uint32_t kSoundSlots = 3;
    static constexpr std::uint32_t kTypeCount = 3;

    // The type volumes (the system's, 0..1) are read at each play: the music
    // plays at type 0, a one-shot sound at the type it is given. A muted
    // player builds the music's playlist but makes no stream for it.
    BgmPlayer(dbtl::DsndManager& manager, std::span<const float, kTypeCount> typeVolumes, bool muted);
    ~BgmPlayer();
    BgmPlayer(const BgmPlayer&) = delete;
    BgmPlayer& operator=(const BgmPlayer&) = delete;

    // Stops the music and starts a new one: a new playlist of the intro
    // (played once) and the loop part (repeated without end when `loop` is
    // set, else once), each "<name>.ogg" resolved against the directory and
    // skipped when the pack lacks it. Null or empty names mean none.
    void play(const char16_t* directory, const char16_t* intro, const char16_t* loopPart, bool loop);
    // Plays "<name>.ogg" of the directory once in a free slot, reclaiming
    // the slots of ended sounds first and cutting off the oldest sound when
    // all three still play (also when the file is missing). A type outside
    // 0-2 plays and drops nothing.
    void playSound(std::uint32_t type, const char16_t* directory, const char16_t* name);
    // Stops the music and drops it with its playlist; the sounds play on.
    void stop();
    // Fades the music out over `length` ms (a negative length counts as 1).
    void fadeOut(std::int32_t length);
    void setVolume(float factor);
    // Stops the music and drops it, its playlist and every sound.
    void stopAll();

    const dbtl::rcptr<dbtl::DsndStream>& getMusic() const { return music_; }
    const dbtl::rcptr<dbtl::DsndList>& getPlaylist() const { return playlist_; }
    const dbtl::rcptr<dbtl::DsndStream>& getSound(std::uint32_t slot) const { return sounds_[slot]; }

private:
    // Opens "<name>.ogg" of the directory from the current pack; false when
    // there is no name, the name does not fit the 128-unit buffers or code
    // page 932, or the pack lacks the file.
    static bool _OpenSound(const char16_t* directory, const char16_t* name, dbtl::DData& file);
    void _DropSound(std::uint32_t slot);

    // Null once destruction has begun.
    dbtl::DsndManager* manager_;
    std::span<const float, kTypeCount> typeVolumes_;
    bool muted_;
    dbtl::rcptr<dbtl::DsndList> playlist_;
    dbtl::rcptr<dbtl::DsndStream> music_;
    // In starting order, slot 0 the oldest; empty slots only at the end.
    dbtl::rcptr<dbtl::DsndStream> sounds_[kSoundSlots];
};
