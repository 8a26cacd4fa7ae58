/*
 * Turns a frame's draw data into a flat byte record, so two frames can be compared with plain
 * vector equality. The display size comes first; then, for each draw list, its vertex count and
 * vertices, its index count and indices, and each command's clip rectangle, texture, offsets and
 * element count.
 */
#include "platform/msw/view/frame_picture.h"

#include <cstring>

namespace msw::view {

namespace {

// Vertices are compared as the bytes they are: they hold no padding.
static_assert(sizeof(ImDrawVert) == 2 * sizeof(ImVec2) + sizeof(ImU32));

template <typename Value>
void append(std::vector<unsigned char>& out, const Value& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename Value>
void appendAll(std::vector<unsigned char>& out, const ImVector<Value>& values)
{
    const size_t bytes = static_cast<size_t>(values.Size) * sizeof(Value);
    const size_t at = out.size();
    out.resize(at + bytes);
    if (bytes > 0)
        std::memcpy(out.data() + at, values.Data, bytes);
}

} // namespace

void recordPicture(const ImDrawData& data, std::vector<unsigned char>& out)
{
    // Clearing first lets a caller reuse one buffer every frame with no bytes left over from an
    // earlier record.
    out.clear();
    append(out, data.DisplaySize);
    for (int list = 0; list < data.CmdListsCount; ++list) {
        const ImDrawList& drawList = *data.CmdLists[list];
        // The counts come before their arrays, so lists that split the same vertices differently
        // give different records.
        append(out, drawList.VtxBuffer.Size);
        appendAll(out, drawList.VtxBuffer);
        append(out, drawList.IdxBuffer.Size);
        appendAll(out, drawList.IdxBuffer);
        // Field by field: a command's padding holds no picture.
        for (const ImDrawCmd& command : drawList.CmdBuffer) {
            append(out, command.ClipRect);
            append(out, command.TextureId);
            append(out, command.VtxOffset);
            append(out, command.IdxOffset);
            append(out, command.ElemCount);
        }
    }
}

} // namespace msw::view
