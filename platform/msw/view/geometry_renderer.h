#pragma once

#include <SDL.h>
#include <imgui.h>

namespace msw::view {

// Draws a frame's draw lists with SDL_RenderGeometryRaw, every command
// clipped to its rectangle, textured with the window's font texture (the
// only texture the view draws with).
void renderDrawData(SDL_Renderer* renderer, const ImDrawData& data, SDL_Texture* font);

} // namespace msw::view
