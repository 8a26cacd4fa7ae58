#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/rcptr.h"
#include "platform/d3d/d3d9.h"
#include "render/device/l3dstatecache.h"
#include "render/device/l3dtexture_budget.h"

#include <cstdint>

namespace dbtl {
class DImage;
}

class L3DTexture;
class L3DVBuffer;
class L3DIBuffer;
class L3DVShader;
class L3DPShader;

// Capability bits of the device, which the rest of the engine tests.
constexpr std::uint32_t L3D_DEVCAPS_FULLSCREEN = 0x01;
constexpr std::uint32_t L3D_DEVCAPS_WINDOW = 0x02;
// Nothing sets it; kept so that the creation report keeps its line.
constexpr std::uint32_t L3D_DEVCAPS_STENCIL = 0x04;
constexpr std::uint32_t L3D_DEVCAPS_COMPRESSED = 0x08;
// Cleared when the device runs with software vertex processing; buffers then
// carry D3DUSAGE_SOFTWAREPROCESSING.
constexpr std::uint32_t L3D_DEVCAPS_VERTEXSHADER = 0x10;
constexpr std::uint32_t L3D_DEVCAPS_PIXELSHADER = 0x20;
constexpr std::uint32_t L3D_DEVCAPS_MIPMAP = 0x40;

// Flags of L3DDevice::Create.
constexpr std::uint32_t L3D_CREATE_PREFER_WINDOW = 0x01;
constexpr std::uint32_t L3D_CREATE_ALLOW_DXT = 0x02;
constexpr std::uint32_t L3D_CREATE_ALLOW_MIPMAP = 0x04;

// The engine's one Direct3D device, embedded in the system object. It keeps
// a list of every live texture, buffer and shader it made (references that
// do not count), so that releasing the device detaches them all, and the
// deferred state cache through which every state reaches the device.
// Main thread only.
class L3DDevice {
public:
    L3DDevice();
    ~L3DDevice();
    L3DDevice(const L3DDevice&) = delete;
    L3DDevice& operator=(const L3DDevice&) = delete;

    // Creates the device on the window for an adapter of the adapter table.
    // colorBits 0 lets the device choose; width or height 0 prepares no full
    // screen. Every failure is fatal.
    void Create(HWND window, std::uint32_t adapterIndex, std::uint32_t colorBits, std::uint32_t width,
                std::uint32_t height, std::uint32_t flags);
    // Unbinds everything from the device, detaches every resource, then
    // releases the device.
    void Release();

    // The cache records what callers want; nothing reaches the device before
    // FlushState. A state, unit or stage the cache does not hold is fatal.
    void SetStateRender(std::uint32_t state, std::uint32_t value);
    void SetStateSampler(std::uint32_t sampler, std::uint32_t state, std::uint32_t value);
    void SetStateTexStage(std::uint32_t stage, std::uint32_t state, std::uint32_t value);
    void SetStateTexture(std::uint32_t unit, IDirect3DBaseTexture9* texture);
    // Sends what differs from the device: render, sampler, stage and texture
    // entries in that order, then the FVF.
    void FlushState();
    // Wants every default again.
    void ResetState();

    void _InitState();
    void _ApplyDefaultState();
    // Takes every texture, shader and buffer off the device, so that none
    // keeps it alive or is kept alive by it.
    void _Unbind();
    // A texture is giving up its Direct3D texture: every unit that wants it
    // wants none, so the cache never sends an object that is gone.
    void _ForgetTexture(IDirect3DBaseTexture9* texture);

    // The live texture of that name (compared without regard to ASCII case),
    // or empty; an empty or null name never matches. The pointer counts, so
    // the caller may keep it as any other holder does.
    dbtl::rcptr<L3DTexture> _FindTexture(const char* name);
    // The size the device can make a texture of `width` x `height`.
    void _AdjustTextureSize(std::uint32_t& width, std::uint32_t& height) const;
    // Textures are handed out with one reference; a name that a live texture
    // has (empty names excepted) and every failure are fatal. Without
    // mipmap support `mip` is ignored.
    dbtl::rcptr<L3DTexture>& CreateTexture(dbtl::rcptr<L3DTexture>& out, const char* name, std::uint32_t width,
                                           std::uint32_t height, bool alpha, bool mip);
    // An unnamed single-level alpha texture for the sprite layer to draw into.
    dbtl::rcptr<L3DTexture>& CreateAlphaTexture(dbtl::rcptr<L3DTexture>& out, std::uint32_t width,
                                                std::uint32_t height);
    // A square DXT3 (alpha) or DXT1 texture whose levels are read from the
    // stream's position on.
    dbtl::rcptr<L3DTexture>& CreateTextureDXTn(dbtl::rcptr<L3DTexture>& out, const char* name, dbtl::DData& stream,
                                               std::uint32_t size, bool alpha, bool mip);
    // Level 0 resampled from the image, each further level reduced from the
    // one above it. A refusal names `file`, the image's file (the texture's
    // name when null).
    dbtl::rcptr<L3DTexture>& _CreateTextureFromImage(dbtl::rcptr<L3DTexture>& out, const char* name,
                                                     dbtl::DImage& image, bool alpha, bool mip,
                                                     const char* file = nullptr);
    // The texture of a pack's file: a texture data file (compressed or raw as
    // the device supports), else an image with its optional "_a" alpha image.
    // A decode that the run's end stops leaves by LExceptGame with nothing
    // reported, and no texture is made.
    dbtl::rcptr<L3DTexture>& CreateTexturePack(dbtl::rcptr<L3DTexture>& out, const char* name, int pack,
                                               const char* file, bool mip);

    // Called before each drawn frame: true when drawing may go on. Follows
    // a resized window or a changed desktop (windowedCheck) and resets a
    // device that allows it, restoring what the reset loses; otherwise
    // false with `lost` set.
    bool Reset(bool windowedCheck);
    // Default-pool resources around a reset.
    void _LostTextures();
    void _ResetTextures();
    void _LostVBuffers();
    void _ResetVBuffers();
    void _LostIBuffers();
    void _ResetIBuffers();
    // A single-level default-pool texture in the back-buffer format, or null.
    IDirect3DTexture9* _CreateDefaultTexture(std::uint32_t width, std::uint32_t height);
    // The whole client area, depth 0 to 1.
    void SetDefaultViewport();
    // Writes the back buffer to the stream as a 24-bit BMP. False, having
    // written nothing, when it cannot be read or has no image pixel kind;
    // never throws.
    bool SaveScreenShot(dbtl::DData& stream);

    // Managed buffers of `size` bytes, written with `data` by the public
    // forms.
    void _CreateVBuffer(dbtl::rcptr<L3DVBuffer>& out, std::uint32_t size);
    void CreateVBuffer(dbtl::rcptr<L3DVBuffer>& out, const void* data, std::uint32_t size);
    void _CreateIBuffer(dbtl::rcptr<L3DIBuffer>& out, std::uint32_t size);
    void CreateIBuffer(dbtl::rcptr<L3DIBuffer>& out, const void* data, std::uint32_t size);
    // A vertex shader from one member of the shader container, read through
    // the pack field codec.
    void CreateVShader(dbtl::rcptr<L3DVShader>& out, dbtl::DData& stream);

    void _RemoveTexture(L3DTexture* texture);
    void _RemoveVBuffer(L3DVBuffer* buffer);
    void _RemoveIBuffer(L3DIBuffer* buffer);
    void _RemoveVShader(L3DVShader* shader);
    void _RemovePShader(L3DPShader* shader);
    void _ReleaseTextures();
    void _ReleaseVBuffers();
    void _ReleaseIBuffers();
    void _ReleaseVShaders();
    void _ReleasePShaders();

    // Checks a texture about to be made against the device's total and
    // charges it to the open model budget, if any; one that does not fit
    // either is fatal, the message naming `file` and the `tag` of the caller
    // (the model budget's refusal first). Gives the bytes the texture will
    // hold.
    std::uint64_t _ChargeTexture(const char* tag, const char* file, D3DFORMAT format, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t levels);
    // Lists a texture just made, its `bytes` held against the total until it
    // is detached.
    void _HoldTexture(L3DTexture& texture, std::uint64_t bytes);
    // A detached texture gives its bytes back to the total.
    void _GiveBackTexture(L3DTexture& texture);

    void _CreateTextureManager();
    // D3DUSAGE of the buffers this device makes (D3DUSAGE_DYNAMIC is added
    // for the default pool).
    std::uint32_t _BufferUsage() const;

    // Null before Create and after Release.
    IDirect3DDevice9* device;
    std::uint8_t windowed;
    // The last reset found the device unusable.
    std::uint8_t lost;
    HWND window;
    // Index into the adapter table.
    std::uint32_t adapter;
    D3DPRESENT_PARAMETERS fullscreenParameters;
    D3DPRESENT_PARAMETERS windowParameters;
    // L3D_DEVCAPS_ bits.
    std::uint32_t capabilities;
    // Colour bits of the frame buffer the engine assumes: 16, 24 or 32.
    std::uint32_t colorBits;
    D3DCAPS9 caps;
    // Texture formats and their image pixel kinds.
    D3DFORMAT colorTextureFormat;
    std::uint32_t colorTextureKind;
    D3DFORMAT alphaTextureFormat;
    std::uint32_t alphaTextureKind;

    // The budget of the model being built (L3DTextureBudgetScope), or null.
    L3DTextureBudget* textureBudget = nullptr;
    // The texel bytes of every texture the device holds, whoever asked for
    // it: models, effect definitions, sprites and their canvases. Only these
    // are charged, being what a file can make without end; the back buffer,
    // its depth buffer and the video layer's render target are one each for
    // the device or the playing video and are not. Default-pool textures
    // made again after a reset keep the charge of their record, which is
    // taken once when it is listed and given back once when it is detached.
    // Like the device, touched by the main thread alone (no loader thread
    // makes textures).
    L3DTextureBudget textureTotal{L3D_DEVICE_TEXTURE_BUDGET, 0};
    dbtl::DList<L3DTexture> textures;
    dbtl::DList<L3DVBuffer> vertexBuffers;
    dbtl::DList<L3DIBuffer> indexBuffers;
    dbtl::DList<L3DVShader> vertexShaders;
    dbtl::DList<L3DPShader> pixelShaders;

    L3D_DEVICE_STATECACHE state;

private:
    // CreateTexture, a refusal naming `file`.
    dbtl::rcptr<L3DTexture>& _MakeTexture(dbtl::rcptr<L3DTexture>& out, const char* name, const char* file,
                                          std::uint32_t width, std::uint32_t height, bool alpha, bool mip);
    // Steps of Create. The full-screen one gives the colour bits it chose.
    std::uint32_t _PrepareFullScreen(std::uint32_t wantedBits, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t displayBits);
    void _PrepareWindow();
    void _CreateD3DDevice(bool startWindowed);
    // The creation report, written to the engine's log.
    void _LogCreation(const D3DADAPTER_IDENTIFIER9& identity, std::uint32_t chosenBits,
                      std::uint32_t displayBits) const;

    // The window's client size, each side at least 1.
    void _ClientSize(std::uint32_t& width, std::uint32_t& height) const;
};
