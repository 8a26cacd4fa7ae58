/*
 * Builds the per-instance bone tree that mirrors a part's bone forest, then starts the motion
 * state of every node in it. l3dCreateBoneRecords recurses into each bone's children. It pairs
 * every record with a counted reference into the data array and with its matrix index.
 * l3dInitMotion has to run after it, because it reads each record's bone pointer, matrix index and
 * children.
 */
#include "model/anim/l3d_part_bones.h"

#include "base/lerr/lerr.h"

namespace {

// A linear search of the bone table by address. The result is offset by one because entry 0 is the
// part's own, so table position 0 gives entry 1.
std::uint32_t MatrixIndex(const L3DPartData& part, const L3D_PARTDATA_BONE* bone)
{
    for (std::uint32_t i = 0; i < part.boneTableCount; ++i) {
        if (part.boneTable[i] == bone)
            return i + 1;
    }
    lErrFatal("[L3DPartInstance::_CreateBone] ボーンに対応する行列番号が見つからない");
}

} // namespace

dbtl::rcptr<L3D_PARTINST_BONE> l3dCreateBoneRecords(const L3DPartData& part,
                                                    const dbtl::rcptr<L3D_PARTDATA_BONE>& bones, std::uint32_t count)
{
    dbtl::rcptr<L3D_PARTINST_BONE> records;
    if (count == 0)
        return records;
    records.Alloc(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        L3D_PARTINST_BONE& record = records[i];
        // The offset is in bytes, hence the element size. The record's reference points at element
        // i inside the shared bone array.
        record.bone = bones.CopyOffset(static_cast<std::ptrdiff_t>(i * sizeof(L3D_PARTDATA_BONE)));
        record.motion.pivot = bones[i].pivot;
        record.matrixIndex = MatrixIndex(part, &bones[i]);
        record.children = l3dCreateBoneRecords(part, bones[i].children, bones[i].childCount);
        record.childCount = bones[i].childCount;
    }
    return records;
}

void l3dInitMotion(L3D_PARTINST_MOTION& state, LMat* matrices, std::uint32_t matrixIndex, const LVec3& pivot,
                   L3D_PARTINST_BONE* bones, std::uint32_t count)
{
    state.flags = L3D_MOTION_RESTART | L3D_MOTION_REST_PENDING;
    // Indices run up to boneTableCount, so `matrices` needs boneTableCount + 1 entries.
    state.matrix = &matrices[matrixIndex];
    state.motion = nullptr;
    state.pivot = pivot;
    state.sphereCount = 0;
    // Spheres attached before this are dropped, and the count goes back to 0.
    state.spheres.Release();
    for (std::uint32_t i = 0; i < count; ++i) {
        L3D_PARTINST_BONE& record = bones[i];
        l3dInitMotion(record.motion, matrices, record.matrixIndex, record.bone->pivot, record.children.Get(),
                      record.childCount);
    }
}
