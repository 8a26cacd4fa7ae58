#pragma once

#include <imgui.h>

#include <vector>

namespace msw::view {

// What a frame's draw lists draw, as bytes: the display size, every vertex
// and index and every command's clip rectangle, texture and range. Two
// frames with equal records look the same, so a window whose new frame
// records what its shown one did need not be drawn again.
void recordPicture(const ImDrawData& data, std::vector<unsigned char>& out);

} // namespace msw::view
