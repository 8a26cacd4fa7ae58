#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "sound/dwave.h"

#include <cstdint>

namespace dbtl {

// The playlist of a streamed sound: decoded sources in playing order, all
// in one PCM format, each played once, a counted number of times more or
// without end. A playlist changes only while no stream plays it; while one
// does, its worker moves through it under the stream's lock.
class DsndList : public DObject {
public:
    struct _DATA {
        DWave wave;
        // 0: played once; -1: repeated without end; n > 0: played n more
        // times. Counted down as the entry repeats; a rewind keeps it.
        std::int32_t loopCount = 0;
    };

    DsndList() = default;
    DsndList(const DsndList&) = delete;
    DsndList& operator=(const DsndList&) = delete;
    ~DsndList() override = default;

    // Opens the file as the last entry. False, with the playlist unchanged,
    // when it is not a sound DWave reads or its PCM format differs from the
    // first entry's (the extra-format size aside).
    bool Add(DData& file, std::int32_t loopCount);
    // Every source back to its start; the first entry becomes current.
    void Rewind();
    // After the current entry ended: the same entry again while its loop
    // count allows, else the next one. False when there is no current entry
    // or the playlist has run out.
    bool _Next();
    // The next entry whatever the current one's loop count; false when the
    // playlist has run out.
    bool _Advance();

    _DATA* _GetCurrent() const { return current_.Get(); }
    // The first entry, whose format the whole playlist has; null when empty.
    _DATA* _GetFirst();

private:
    DList<_DATA> entries_;
    DList<_DATA>::Position position_;
    rcptr<_DATA> current_;
};

} // namespace dbtl
