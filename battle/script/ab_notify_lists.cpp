/*
 * Turns script arrays in definition tables into PairLists that always end with a PAIR_LIST_END
 * entry. Both public readers go through readPairs; the erase list alone clamps its second values
 * as counts.
 */
#include "battle/script/ab_notify_lists.h"

#include "game/script/script_object.h"

namespace ab {

namespace {

PairList readPairs(const ScriptObject& table, const SQChar* key, bool countsOnly, bool noDefault)
{
    const ScriptObject value = table.get(key);
    if (value.isNull())
        return noDefault ? PairList{} : PairList::empty();
    // Integer halving drops an odd last value; for example, size 5 gives 2 pairs.
    const SQInteger pairs = value.getSize() / 2;
    PairList list;
    // The extra slot is for the terminator.
    list.entries.reserve(static_cast<size_t>(pairs) + 1);
    for (SQInteger i = 0; i < pairs; ++i) {
        const SQInteger first = value.getIntegerAt(2 * i);
        const SQInteger second = value.getIntegerAt(2 * i + 1);
        // With countsOnly, a second value of 0 or below is stored as 0.
        list.entries.push_back({first, countsOnly && second < 1 ? 0 : second});
    }
    list.entries.push_back({PAIR_LIST_END, 0});
    return list;
}

} // namespace

void readNotifyLists(HitLists& lists, const ScriptObject& table, bool noDefault)
{
    lists.notify = readPairs(table, u"notifyPlayers", false, noDefault);
    lists.erase = readPairs(table, u"eraseScoretips", true, noDefault);
}

PairList readPairList(const ScriptObject& table, const SQChar* key, bool noDefault)
{
    return readPairs(table, key, false, noDefault);
}

} // namespace ab
