/*
 * Turns a part group's attachment tree into per-generation bindings for one object instance.
 * l3dPartGroupLevels lists records by generation, and each record's parent is an index into the
 * previous generation. Levels are appended in that order, so a parent's binding already exists
 * when its children are read. Each binding holds the part instance, its parent part and, when the
 * entry names one, the parent's bone record.
 */
#include "model/instance/l3d_partgroup_instance.h"

#include "model/anim/l3d_partgroup_levels.h"
#include "model/instance/l3d_object_instance.h"

void L3DPartGroupInstance::_Create(L3DObjectInstance& ownerInstance, const dbtl::rcptr<L3DPartGroupData>& groupData)
{
    owner = dbtl::rcptr<L3DObjectInstance>::Unowned(&ownerInstance);
    group = groupData;
    levels.clear();
    const L3DPartGroupLevels generations = l3dPartGroupLevels(*group);
    for (std::size_t i = 0; i < generations.size(); ++i) {
        std::vector<L3D_PARTGROUPINST_DATA> level;
        level.reserve(generations[i].size());
        for (const L3D_PARTGROUP_LEVELREC& record : generations[i]) {
            L3D_PARTGROUPINST_DATA bind;
            bind.part = ownerInstance.GetPartInstance(record.entry->part.Get());
            if (record.parent != L3D_PARTGROUP_LEVELREC::kNoParent) {
                bind.parentPart = levels[i - 1][record.parent].part;
                if (record.entry->parentBone)
                    bind.parentBone = bind.parentPart->GetBone(record.entry->parentBone.Get());
            }
            level.push_back(std::move(bind));
        }
        levels.push_back(std::move(level));
    }
}
