#pragma once

#include "tools/l3do/l3do_description.h"

#include <string>

namespace tools::l3do {

// A model description from JSON text: objects whose keys are the field names
// of the description (every key optional, missing ones keep their default),
// arrays for lists and vectors, texts in UTF-8 (stored as Shift-JIS). Throws
// std::runtime_error naming what is wrong.
Model ModelFromJson(const std::string& json);

} // namespace tools::l3do
