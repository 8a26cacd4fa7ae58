/*
 * Shared fixture for the video tests. It captures every report as UTF-8, installs a fake Direct3D
 * with one typical adapter and initialises the record pools. It also offers helpers that build
 * settings and insert textures and wipes into a video's lists and name tables directly. SetUp
 * installs the report sink before anything can report, and the register helpers need `video` to be
 * set already.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"
#include "platform/win/client_rect.h"
#include "platform/win/msw_dll.h"
#include "tests/platform/d3d/fake_device_fixture.h"

struct VideoReport {
    int32_t level;
    std::string text; // UTF-8
};

// A function-local static, so the list exists before the first sink call; SetUp clears it for each
// test.
inline std::vector<VideoReport>& videoReports()
{
    static std::vector<VideoReport> reports;
    return reports;
}

// kovMswD3D9 over a fake system with one typical adapter, the fake answering
// window sizes, the record pools set up, and every report captured. Tear-down
// frees the pools and checks that the fake has nothing left alive.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        videoReports().clear();
        kovReportSetSink([](int32_t level, const char16_t* text) {
            videoReports().push_back({level, kovUtf16ToUtf8(text)});
        });
        system->adapters.push_back(d3d9::FakeAdapter::typical());
        // The same fake system answers client sizes, so tests set system->windowWidth and
        // windowHeight before creating.
        win::setClientSizeProvider(system);
        kovMswD3D9 = d3d9::createFakeDirect3D(system);
        // The pools must be ready before any creation or register helper; TearDown ends them with
        // _kovMswVideoTerm after the video is destroyed.
        _kovMswVideoTextureInit();
        _kovMswVideoWipeInit();
        _kovMswVideoBufcacheInit();
        _kovMswVideoShaderInit();
    }

    void TearDown() override
    {
        // The video is destroyed before the pools end, and the Direct3D release must then return
        // zero.
        kovMswVideoDestroy(video);
        _kovMswVideoTerm();
        // The pointer is null when a test has already released Direct3D itself.
        if (kovMswD3D9) {
            EXPECT_EQ(kovMswD3D9->Release(), 0u);
        }
        kovMswD3D9 = nullptr;
        EXPECT_EQ(system->liveObjects(), 0);
        EXPECT_EQ(system->liveDevices, 0);
        win::setClientSizeProvider(nullptr);
        kovReportSetSink(nullptr);
    }

    d3d9::FakeAdapter& adapter() { return system->adapters[0]; }

    static KOVRA_MSW_VIDEO_SETTING setting(uint32_t flags, int32_t colorKind, uint32_t width = 640,
        uint32_t height = 480)
    {
        // The defaults of 640 x 480 are the size the tests expect for windowed settings.
        return KOVRA_MSW_VIDEO_SETTING{flags, 0, {colorKind, width, height, 0}};
    }

    // The texts reported at a level, in order.
    static std::vector<std::string> reportsAt(int32_t level)
    {
        std::vector<std::string> texts;
        for (const VideoReport& report : videoReports()) {
            if (report.level == level)
                texts.push_back(report.text);
        }
        return texts;
    }

    static char16_t* heapName(const char16_t* name)
    {
        // Counts the terminator; for example, u"ab" takes 6 bytes. The copy is on the heap, so the
        // record owns a name separate from the caller's string.
        const size_t bytes = (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t);
        auto* copy = static_cast<char16_t*>(std::malloc(bytes));
        std::memcpy(copy, name, bytes);
        return copy;
    }

    // A texture registered as the device's texture-making code would, held
    // by `references` references, with one Direct3D texture per tile.
    KOVRA_MSW_TEXTURE* registerTexture(const char16_t* name, size_t references, uint32_t kind = 0,
        uint32_t tiles = 1)
    {
        auto* texture = static_cast<KOVRA_MSW_TEXTURE*>(kovPoolAlloc(&kovMswVideoTexturePool));
        *texture = KOVRA_MSW_TEXTURE{};
        texture->video = video;
        texture->kind = kind;
        texture->width = 16;
        texture->height = 8;
        texture->countX = tiles;
        texture->countY = 1;
        // One null pointer per tile. Render targets skip the loop below and keep their pointers
        // null.
        texture->textures = static_cast<IDirect3DTexture9**>(std::calloc(tiles, sizeof(IDirect3DTexture9*)));
        for (uint32_t i = 0; i < tiles && kind != KOV_MSW_TEXTURE_RENDER_TARGET; ++i) {
            EXPECT_EQ(video->device->CreateTexture(16, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                          &texture->textures[i], nullptr),
                D3D_OK);
        }
        // The reference list frees its entries with _kovMswVideoTextureRefFree, finding each entry
        // by its link offset.
        kovListInit(&texture->references, offsetof(KOVRA_MSW_TEXTURE_REF, link), _kovMswVideoTextureRefFree, nullptr);
        kovListAddTail(&video->textures, &texture->link);
        // A null name leaves the texture out of the name table.
        if (name) {
            texture->name = heapName(name);
            EXPECT_EQ(kovHashInsert(&video->textureNames, texture->name, texture), KOV_OK);
        }
        for (size_t i = 0; i < references; ++i)
            addReference(texture);
        return texture;
    }

    static KOVRA_MSW_TEXTURE_REF* addReference(KOVRA_MSW_TEXTURE* texture)
    {
        auto* reference = static_cast<KOVRA_MSW_TEXTURE_REF*>(kovPoolAlloc(&kovMswVideoTextureRefPool));
        reference->texture = texture;
        kovListAddTail(&texture->references, &reference->link);
        return reference;
    }

    KOVRA_MSW_WIPE* registerWipe(const char16_t* name, size_t references)
    {
        auto* wipe = static_cast<KOVRA_MSW_WIPE*>(kovPoolAlloc(&kovMswVideoWipePool));
        *wipe = KOVRA_MSW_WIPE{};
        wipe->video = video;
        wipe->name = heapName(name);
        wipe->data = std::malloc(64);
        kovListInit(&wipe->references, offsetof(KOVRA_MSW_WIPE_REF, link), _kovMswVideoWipeRefFree, nullptr);
        kovListAddTail(&video->wipes, &wipe->link);
        EXPECT_EQ(kovHashInsert(&video->wipeNames, wipe->name, wipe), KOV_OK);
        for (size_t i = 0; i < references; ++i) {
            auto* reference = static_cast<KOVRA_MSW_WIPE_REF*>(kovPoolAlloc(&kovMswVideoWipeRefPool));
            reference->wipe = wipe;
            kovListAddTail(&wipe->references, &reference->link);
        }
        return wipe;
    }

    // The one fake system is shared by the client-size provider and the fake Direct3D.
    std::shared_ptr<d3d9::FakeSystem> system = std::make_shared<d3d9::FakeSystem>();
    KOVRA_MSW_VIDEO* video = nullptr;
};
