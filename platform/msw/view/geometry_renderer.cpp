/*
 * Replays ImGui draw lists through SDL's raw geometry call, moving each command's clip rectangle
 * into the renderer's coordinates and skipping any command clipped to nothing.
 */
#include "platform/msw/view/geometry_renderer.h"

#include <algorithm>
#include <cmath>

namespace msw::view {

// ImGui keeps a vertex colour as bytes R, G, B, A in memory, as SDL_Color.
static_assert(sizeof(ImU32) == sizeof(SDL_Color));

void renderDrawData(SDL_Renderer* renderer, const ImDrawData& data, SDL_Texture* font)
{
    const ImVec2 origin = data.DisplayPos;
    for (int list = 0; list < data.CmdListsCount; ++list) {
        const ImDrawList& drawList = *data.CmdLists[list];
        const ImDrawVert* vertices = drawList.VtxBuffer.Data;
        const ImDrawIdx* indices = drawList.IdxBuffer.Data;
        for (const ImDrawCmd& command : drawList.CmdBuffer) {
            // Callback commands hold no geometry to draw here, so they are passed over.
            if (command.UserCallback)
                continue;
            // The clip is shifted by DisplayPos and cut to the display. For example, clip
            // (10,5)-(50,30) with origin (0,0) and a 40x20 display gives left 10, top 5, width 30
            // and height 15.
            const float left = std::max(command.ClipRect.x - origin.x, 0.0f);
            const float top = std::max(command.ClipRect.y - origin.y, 0.0f);
            const float right = std::min(command.ClipRect.z - origin.x, data.DisplaySize.x);
            const float bottom = std::min(command.ClipRect.w - origin.y, data.DisplaySize.y);
            if (right <= left || bottom <= top)
                continue;
            const SDL_Rect clip{static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(std::ceil(right - left)), static_cast<int>(std::ceil(bottom - top))};
            SDL_RenderSetClipRect(renderer, &clip);
            const ImDrawVert* first = vertices + command.VtxOffset;
            // The count runs from the command's vertex offset to the end of the buffer, so the
            // command's indices, which are relative to that offset, stay in range.
            const int vertexCount = drawList.VtxBuffer.Size - static_cast<int>(command.VtxOffset);
            SDL_RenderGeometryRaw(renderer, font, &first->pos.x, sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(&first->col), sizeof(ImDrawVert), &first->uv.x, sizeof(ImDrawVert),
                vertexCount, indices + command.IdxOffset, static_cast<int>(command.ElemCount), sizeof(ImDrawIdx));
        }
    }
    // Resetting the clip leaves later drawing on this renderer unclipped.
    SDL_RenderSetClipRect(renderer, nullptr);
}

} // namespace msw::view
