#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_objdata_event.h"
#include "model/data/l3d_objdata_texarea.h"
#include "model/data/l3d_partdata.h"
#include "model/data/l3d_partgroupdata.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_shaderopt.h"

#include <cstdint>

class L3DObjectData;

// One key of a track, held in memory exactly as the file stores it.
struct L3D_ANIMDATA_KEY {
    std::uint32_t frame;
    std::uint32_t flags; // 2: the segment from here is cubic; bit 0 on a part track: the part is hidden
    LVec3 position;
    LQuat rotation;
    LVec3 scale;
};

static_assert(sizeof(L3D_ANIMDATA_KEY) == 48, "keys are read as 48-byte records");

class L3D_ANIMDATA_MORPH : public dbtl::DObject {
public:
    std::uint32_t frame = 0;
    dbtl::rcptr<L3D_PARTDATA_MAP> map; // a morph map of the track's part
};

// A keyed sequence of morph targets.
class L3D_ANIMDATA_MORPHGROUP : public dbtl::DObject {
public:
    dbtl::DString name;
    dbtl::DList<L3D_ANIMDATA_MORPH> morphs;
};

// The track of one part (empty bone) or of one of its bones.
class L3D_ANIMDATA_MOT : public dbtl::DObject {
public:
    dbtl::rcptr<L3DPartData> part;
    dbtl::rcptr<L3D_PARTDATA_BONE> bone;
    dbtl::DList<L3D_ANIMDATA_KEY> keys; // one shared array per track
    dbtl::DList<L3D_ANIMDATA_MORPHGROUP> morphGroups;
};

// Animation flag that the loader clears.
constexpr std::uint32_t L3D_ANIM_LOADER_CLEARED = 2;

class L3DAnimData : public dbtl::DObject {
public:
    ~L3DAnimData() override { _Release(); }

    // Reads one animation; part and part-group numbers resolve against the
    // owner's.
    void _Load(const dbtl::rcptr<L3DObjectData>& owner, dbtl::DData& stream, std::uint32_t version);

    // The track of a part and bone (compared as pointers; an empty bone
    // matches only a part track); fatal when there is none.
    dbtl::rcptr<L3D_ANIMDATA_MOT> GetMotion(const dbtl::rcptr<L3DPartData>& part,
                                            const dbtl::rcptr<L3D_PARTDATA_BONE>& bone);
    dbtl::rcptr<L3DPartGroupData> GetPartGroup() const { return partGroup; }

    void _Release();

    dbtl::rcptr<L3DObjectData> owner; // non-owning
    dbtl::DString name;
    dbtl::DString pool; // string pool of the animation's options, areas and events
    std::uint32_t flags = 0;
    std::uint32_t endFrame = 0;
    std::uint32_t loopFrame = 0;
    dbtl::rcptr<L3DPartGroupData> partGroup;
    dbtl::DList<L3D_ANIMDATA_MOT> tracks;
    dbtl::DList<L3D_RENDERER_SHADEROPT> shaderOpts;
    dbtl::DList<L3D_OBJDATA_TEXAREA> texAreas;
    dbtl::DList<L3D_OBJDATA_EVENT> events;

private:
    void _LoadTrack(L3D_ANIMDATA_MOT& track, dbtl::DData& stream);
};
