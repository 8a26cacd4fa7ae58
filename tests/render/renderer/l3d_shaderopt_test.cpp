/*
 * Checks that Create on an rcptr already holding a record lets go of that record and makes a new,
 * zeroed one.
 */
#include "render/renderer/l3d_renderer_shaderopt.h"

#include "base/dbtl/rcptr.h"

#include <gtest/gtest.h>

namespace {

TEST(L3DShaderOpt, AMakerReleasesTheRecordItHeldFirst)
{
    dbtl::rcptr<L3D_RENDERER_SHADEROPT_NORMAL> option;
    option.Create();
    const dbtl::rcptr<L3D_RENDERER_SHADEROPT_NORMAL> kept = option;
    option->value = 2.0f;
    option.Create();
    // The kept handle is now the sole owner, and the new record starts from zero with empty
    // filters.
    EXPECT_EQ(kept.UseCount(), 1);
    EXPECT_EQ(option.UseCount(), 1);
    EXPECT_FALSE(option == kept);
    EXPECT_EQ(option->value, 0.0f);
    EXPECT_EQ(option->partFilter.text, nullptr);
    EXPECT_EQ(option->materialFilter.length, 0u);
}

} // namespace
