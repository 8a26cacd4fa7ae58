// Base library: the pool that counted pointers take their count blocks from, alive to the program's end.

#include "base/dbtl/drefcount.h"

namespace dbtl {

DRefCountPool& CountBlockPool()
{
    static DRefCountPool* const pool = new DRefCountPool;
    return *pool;
}

} // namespace dbtl
