#pragma once

#include <string>

#include "base/pack/lfm.h"
#include "tests/base/memory_pack.h"
#include "tests/render/device/l3d_fake_fixture.h"

// The device layer over the fake back end with pack "res" served from
// memory: a test puts the pack's files and loads them under `number`.
class L3DFakePackTest : public L3DFakeTest {
protected:
    void SetUp() override
    {
        L3DFakeTest::SetUp();
        lfmTerm();
        pack.Create();
        lfmRegistOverride(pack);
        number = lfmRegistPack("res");
    }

    void TearDown() override
    {
        lfmTerm();
        L3DFakeTest::TearDown();
    }

    dbtl::rcptr<MemoryPack> pack;
    int number = 0;
};
