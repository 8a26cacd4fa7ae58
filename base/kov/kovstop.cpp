// Framework: the question whether the run is ending, answered by the query the window system installs.

#include "base/kov/kovstop.h"

#include <atomic>

namespace {

std::atomic<KOVRA_STOP_QUERY> stopQuery{nullptr};

} // namespace

void kovStopSetQuery(KOVRA_STOP_QUERY query)
{
    stopQuery.store(query);
}

bool kovStopPending()
{
    const KOVRA_STOP_QUERY query = stopQuery.load();
    return query && query();
}
