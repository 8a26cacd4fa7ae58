#include "base/dbtl/drefcount.h"

namespace dbtl {

DRefCountPool& CountBlockPool()
{
    static DRefCountPool* const pool = new DRefCountPool;
    return *pool;
}

} // namespace dbtl
