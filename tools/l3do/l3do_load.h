#pragma once

#include "base/dbtl/rcptr.h"
#include "model/data/l3d_objectdata.h"

#include <ostream>
#include <string>

namespace tools::l3do {

// The model file `path` through the engine's reader. A file that cannot be
// opened or a model the reader refuses gets its message, after "l3do: ", on
// `err`, and null.
dbtl::rcptr<L3DObjectData> LoadModelFile(const std::string& path, std::ostream& err);

} // namespace tools::l3do
