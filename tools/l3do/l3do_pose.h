#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tools::l3do {

// Loads the model file `path`, makes an instance of it on a renderer on the
// fake graphics back end, sets the animation `anim` (its name, any case) and
// prints, after each of `frames` frame steps, the world matrix of every
// part and of every bone (pre-order). Returns the exit code: 0 done, 1 a
// file that cannot be read, a refused model or an unknown animation.
int PrintPoses(const std::string& path, const std::string& anim, std::uint32_t frames, std::ostream& out,
               std::ostream& err);

} // namespace tools::l3do
