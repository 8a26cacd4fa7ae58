/*
 * Fills one instance's record of a collision group: its enable bit comes from the group data, and
 * each data sphere gets a record that starts at the data's own centre and radius.
 */
#include "model/instance/l3d_collgroup_instance.h"

void L3DCollGroupInstance::Create(const dbtl::rcptr<L3DObjectInstance>& instance,
                                  const dbtl::rcptr<L3DCollGroupData>& groupData)
{
    owner = instance;
    data = groupData;
    flags = data->flags & L3D_COLLGROUP_ENABLED;
    sphereCount = 0;
    // Sized from the list's count, so the loop fills exactly one slot per data sphere.
    spheres.Alloc(data->spheres.GetCount());
    dbtl::DList<L3D_COLLDATA_SPHERE>& list = data->spheres;
    for (auto at = list.GetHeadPosition(); at != list.GetEndPosition(); at = list.GetNextPosition(at)) {
        L3D_COLLINST_SPHERE& record = spheres[sphereCount++];
        record.sphere = list.GetAt(at);
        record.centre = record.sphere->centre;
        record.radius = record.sphere->radius;
    }
}
