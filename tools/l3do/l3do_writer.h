#pragma once

#include "tools/l3do/l3do_description.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tools::l3do {

constexpr std::uint32_t kLatestVersion = 13;

// The model as an "L3DO" file of `version` (0 to 13), every field scrambled
// by its position as the reader's codec expects. Fields the version lacks are
// left out; versions 0 to 6 get legacy blocks of made-up entries. Throws
// std::invalid_argument for a version above 13 or a reference base of 0
// (which would make the first name an empty reference).
std::string WriteModel(const Model& model, std::uint32_t version);

// Stores `value` in the u32 field at `offset` of a written file, scrambled
// for that position: how tests damage one field of a good file.
void RewriteU32(std::string& file, std::size_t offset, std::uint32_t value);

} // namespace tools::l3do
