#pragma once

#include "base/dbtl/dlist.h"
#include "model/data/l3d_objectdata.h"
#include "tests/base/memory_stream.h"
#include "tools/l3do/l3do_description.h"
#include "tools/l3do/l3do_writer.h"

#include <string>

namespace battletest {

// A model made by our writer, loaded as the game loads it.
inline dbtl::rcptr<L3DObjectData> LoadModel(const tools::l3do::Model& model)
{
    dbtl::DData stream;
    OpenMemoryStream(stream, tools::l3do::WriteModel(model, tools::l3do::kLatestVersion), "battle.dgo");
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    data->Load(stream);
    return data;
}

// A collision group of spheres {x, y, z, radius} in model space.
inline tools::l3do::CollGroup Group(std::uint32_t type, std::vector<std::array<float, 4>> spheres,
                                    std::uint32_t flags = 1)
{
    tools::l3do::CollGroup group{"g", "", type, flags, {}};
    for (const auto& s : spheres)
        group.spheres.push_back({0, 0, {s[0], s[1], s[2]}, s[3]});
    return group;
}

} // namespace battletest
