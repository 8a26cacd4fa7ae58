#pragma once

// Sound-effect groups as the tests of their owners set them up.
#include "base/dbtl/darray.h"
#include "sound/lse_manager.h"
#include "tools/prp/prp_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A group file of one sound, "tone" (number 0), that stops with its owner.
inline std::string StopToneGroup()
{
    tools::PrpWriter writer;
    std::string error;
    tools::PrpSetting stop;
    stop.flags = std::vector<std::string>{"stop"};
    EXPECT_TRUE(writer.Add({0, "tone", stop}, error)) << error;
    return writer.Build();
}

// The groups, in order, as the array an owner is given.
inline dbtl::DArray<LSeGroupHandle> SeGroups(std::initializer_list<LSeGroupHandle> handles)
{
    dbtl::DArray<LSeGroupHandle> groups;
    groups.count = static_cast<std::uint32_t>(handles.size());
    groups.items.Alloc(handles.size());
    std::uint32_t at = 0;
    for (const LSeGroupHandle& handle : handles)
        groups.items[at++] = handle;
    return groups;
}
