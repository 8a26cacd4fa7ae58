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

dbtl::rcptr<L3DTexture>& L3DRenderer::GetTexture(dbtl::rcptr<L3DTexture>& out, const char* name, int pack,
                                                  bool mipmap)
{
    char key[L3D_NAME_SIZE];
    if (!name)
        name = "";
    std::snprintf(key, sizeof key, "%u/%s", static_cast<unsigned>(pack), name);
    for (auto position = textures.GetHeadPosition(); position != textures.GetEndPosition();
         position = textures.GetNextPosition(position)) {
        const dbtl::rcptr<L3DTexture> texture = textures.GetAt(position);
        if (dbtl::DString::CompareNoCase(texture->name, key) == 0) {
            out = texture;
            return out;
        }
    }
    // A texture that outlived the renderer which loaded it (still held by a
    // model, say) is shared rather than loaded again under its own name.
    out = device->_FindTexture(key);
    if (!out)
        device->CreateTexturePack(out, key, pack, name, mipmap);
    textures.AddTail(out);
    return out;
}
