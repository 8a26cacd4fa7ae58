#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_animdata.h"
#include "model/data/l3d_collgroupdata.h"
#include "model/data/l3d_objdata_event.h"
#include "model/data/l3d_objdata_texarea.h"
#include "model/data/l3d_partdata.h"
#include "model/data/l3d_partgroupdata.h"
#include "model/load/l3d_load_pool.h"
#include "render/renderer/l3d_renderer_shaderopt.h"

#include <cstdint>

// The highest model file version this reader knows.
constexpr std::uint32_t L3D_OBJDATA_VERSION = 13;
constexpr std::uint32_t L3D_OBJDATA_MAGIC = 0x4F44334C; // "L3DO"

// One loaded model, shared read-only by every instance of it. Numbers in
// lookups are 1-based; 0 means none.
class L3DObjectData : public dbtl::DObject {
public:
    ~L3DObjectData() override { _Release(); }

    // Reads a whole model file from the stream; every failure is fatal.
    void Load(dbtl::DData& stream);

    static void _LoadShader(dbtl::DList<L3D_RENDERER_SHADEROPT>& list, dbtl::DData& stream, const L3DLoadPool& pool,
                            std::uint32_t version);
    static void _LoadTexArea(std::uint32_t version, dbtl::DList<L3D_OBJDATA_TEXAREA>& list, dbtl::DData& stream,
                             const L3DLoadPool& pool);
    static void _LoadEvent(dbtl::DList<L3D_OBJDATA_EVENT>& list, dbtl::DData& stream, const L3DLoadPool& pool,
                           std::uint32_t version);
    // Reads and drops the nested tree of the third legacy block.
    static void _SkipLegacyTree(dbtl::DData& stream);

    dbtl::rcptr<L3DPartData> GetPartDataFromNumber(std::uint32_t number);
    dbtl::rcptr<L3DPartGroupData> GetPartGroupDataFromNumber(std::uint32_t number);
    dbtl::rcptr<L3D_PARTDATA_BONE> GetPartBoneDataFromNumber(const dbtl::rcptr<L3DPartData>& part,
                                                             std::uint32_t number);
    dbtl::rcptr<L3DPartData> GetPartDataFromName(const char* name);
    // The list's own reference to a part or animation of this model.
    dbtl::rcptr<L3DPartData> GetValidPartData(const L3DPartData* part);
    dbtl::rcptr<L3DAnimData> GetValidAnimData(const L3DAnimData* anim);

    void _Release();

    dbtl::DString name;
    dbtl::DString pool; // string pool of the model's options, areas and events
    dbtl::DList<L3DPartData> parts;
    dbtl::DList<L3DPartGroupData> partGroups;
    dbtl::DList<L3DCollGroupData> collGroups;
    dbtl::DList<L3DAnimData> anims;
    dbtl::DList<L3D_RENDERER_SHADEROPT> shaderOpts; // searched after a part's own
    dbtl::DList<L3D_OBJDATA_TEXAREA> texAreas;      // searched after an animation's own
    dbtl::DList<L3D_OBJDATA_EVENT> events;          // resident, whatever animation plays

private:
    template <class Record>
    void _LoadRecords(dbtl::DList<Record>& list, dbtl::DData& stream, std::uint32_t version,
                      std::uint32_t minimumBytes);
    void _SkipLegacyBlocks(dbtl::DData& stream, std::uint32_t version);
};
