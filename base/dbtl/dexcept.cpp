// Base library: the library's exception, which keeps at most 255 chars of its name.

#include "base/dbtl/dexcept.h"

#include "base/dbtl/dtext.h"

namespace dbtl {

DExcept::DExcept(const char* name)
{
    DStrCopy(name_, name);
}

} // namespace dbtl
