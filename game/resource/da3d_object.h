#pragma once

#include "base/dbtl/rcptr.h"
#include "model/data/l3d_objectdata.h"
#include "model/instance/l3d_object_instance.h"

#include <cstdint>

class L3DTexture;
class System;

// The game's handle of one 3D object: model data, shared between copies,
// and an instance of its own that the renderer lists for drawing.
class Da3dObject {
public:
    // Loads "<name>.dgo" from the game pack (a missing file is a level-0
    // report). The model's directory becomes a resource name, loading its
    // "effdata" the first time; textures are looked up beside the model.
    // `seList` (a sound-effect group list, or null) gives the instance its
    // sound-effect groups.
    void load(const char16_t* name, System& system, const char16_t* seList = nullptr);
    // Shares the source's model data and makes an instance of its own, with
    // the source's textures and sound-effect groups.
    void copyFrom(const Da3dObject& source);
    // Replaces the model data by a new empty one.
    void createData();

    // The texture callback of the instances: `name` beside the model, with
    // the image extensions; a missing file is logged and gives no texture.
    static void resolveTexture(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context,
                               const char* name, std::uint32_t mipmap);

    dbtl::rcptr<L3DObjectData> data;
    dbtl::rcptr<L3DObjectInstance> instance;
};
