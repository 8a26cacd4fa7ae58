/*
 * Keeps a playlist's entries and its current one. Add opens each file into a fresh entry and
 * appends it only when its format matches the first entry's. Rewind resets every source and makes
 * the head current. _Next either replays the current entry or advances, while _Advance always
 * advances.
 */
#include "sound/dsnd_list.h"

#include "platform/sound/pcm_format.h"
#include "sound/sound_warning.h"

namespace dbtl {

bool DsndList::Add(DData& file, std::int32_t loopCount)
{
    rcptr<_DATA> entry;
    entry.Create();
    // On failure the fresh entry is dropped, so the list never holds an unopened source.
    if (!entry->wave.Open(file)) {
        SoundWarning("DsndList", "Can't read wave data", file.GetName());
        return false;
    }
    entry->loopCount = loopCount;
    if (const _DATA* first = _GetFirst(); first && !dsound::SameFormat(first->wave.format, entry->wave.format)) {
        SoundWarning("DsndList", "Can't follow a part of another format with", file.GetName());
        return false;
    }
    entries_.AddTail(entry);
    return true;
}

DsndList::_DATA* DsndList::_GetFirst()
{
    return entries_.GetCount() == 0 ? nullptr : entries_.GetAt(entries_.GetHeadPosition()).Get();
}

void DsndList::Rewind()
{
    const DList<_DATA>::Position end = entries_.GetEndPosition();
    for (DList<_DATA>::Position p = entries_.GetHeadPosition(); !(p == end); p = entries_.GetNextPosition(p))
        entries_.GetAt(p)->wave.Rewind();
    position_ = entries_.GetHeadPosition();
    current_ = entries_.GetAt(position_);
}

bool DsndList::_Next()
{
    if (!current_)
        return false;
    // A loopCount of 2 replays the entry twice (2, 1, 0) and then advances; -1 is never counted
    // down.
    if (current_->loopCount != 0) {
        if (current_->loopCount != -1)
            --current_->loopCount;
        return true;
    }
    return _Advance();
}

bool DsndList::_Advance()
{
    if (!current_)
        return false;
    position_ = entries_.GetNextPosition(position_);
    // Past the last entry current_ comes back empty, which ends the playlist.
    current_ = entries_.GetAt(position_);
    return static_cast<bool>(current_);
}

} // namespace dbtl
