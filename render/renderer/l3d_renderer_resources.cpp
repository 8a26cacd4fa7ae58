// Object instances and the textures the renderer holds by name.
#include "render/renderer/l3d_renderer.h"

#include "base/dbtl/dstring.h"
#include "base/lerr/lerr.h"
#include "render/device/l3ddevice.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_copy_name.h"

#include <cstdio>

void L3DRenderer::CreateObjectInstance(dbtl::rcptr<L3DObjectInstance>& out, const dbtl::rcptr<L3DObjectData>& data,
                                       const L3D_OBJINST_LOADCONTEXT& context)
{
    const L3DObjectInstanceMaker maker = l3dGetObjectInstanceMaker();
    if (!maker)
        lErrFatal("[L3DRenderer::CreateObjectInstance] オブジェクトインスタンスを作成できない");
    _AddObjectInstance(maker(out, *this, data, context));
}

namespace {

// The name under which the renderer keeps a pack's texture.
void TextureKey(char (&key)[L3D_NAME_SIZE], const char* name, int pack)
{
    std::snprintf(key, sizeof key, "%u/%s", static_cast<unsigned>(pack), name ? name : "");
}

} // namespace

dbtl::rcptr<L3DTexture> L3DRenderer::_HeldTexture(const char* key)
{
    for (auto position = textures.GetHeadPosition(); position != textures.GetEndPosition();
         position = textures.GetNextPosition(position)) {
        const dbtl::rcptr<L3DTexture> texture = textures.GetAt(position);
        if (dbtl::DString::CompareNoCase(texture->name, key) == 0)
            return texture;
    }
    return {};
}

bool L3DRenderer::HoldsTexture(const char* name, int pack)
{
    char key[L3D_NAME_SIZE];
    TextureKey(key, name, pack);
    return static_cast<bool>(_HeldTexture(key));
}

dbtl::rcptr<L3DTexture>& L3DRenderer::GetTexture(dbtl::rcptr<L3DTexture>& out, const char* name, int pack,
                                                  bool mipmap)
{
    char key[L3D_NAME_SIZE];
    if (!name)
        name = "";
    TextureKey(key, name, pack);
    if (dbtl::rcptr<L3DTexture> held = _HeldTexture(key)) {
        out = held;
        return out;
    }
    // A texture that outlived the renderer which loaded it (still held by a
    // model, say) is shared rather than loaded again under its own name.
    out = device->_FindTexture(key);
    if (!out)
        device->CreateTexturePack(out, key, pack, name, mipmap);
    textures.AddTail(out);
    return out;
}
