// Base library: locking the recursive critical section, whose mutex is made on the first Lock.

#include "base/dbtl/dsection.h"

namespace dbtl {

void DSection::Lock()
{
    if (!mutex_)
        mutex_.emplace();
    mutex_->lock();
}

void DSection::Unlock()
{
    mutex_->unlock();
}

} // namespace dbtl
