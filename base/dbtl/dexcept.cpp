#include "base/dbtl/dexcept.h"

#include "base/dbtl/dtext.h"

namespace dbtl {

DExcept::DExcept(const char* name)
{
    DStrCopy(name_, name);
}

} // namespace dbtl
