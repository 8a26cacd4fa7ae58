// Framework: the question whether the run is ending, answered by the query the window system installs.

#include "base/kov/kovrunending.h"

#include <atomic>

namespace {

std::atomic<KOVRA_RUN_ENDING_QUERY> endingQuery{nullptr};

} // namespace

void kovRunEndingSetQuery(KOVRA_RUN_ENDING_QUERY query)
{
    endingQuery.store(query);
}

bool kovRunEnding()
{
    const KOVRA_RUN_ENDING_QUERY query = endingQuery.load();
    return query && query();
}
