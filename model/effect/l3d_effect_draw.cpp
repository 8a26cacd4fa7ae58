/*
 * Turns the playing effects' parts into elements of the renderer's depth-sorted queue, then draws
 * those elements when the queue calls back. Draw walks the roots through next and each root's
 * parts through drawNext. For each part it charges the part's vertex and index counts to this
 * Draw's share and takes an element record from the pool. It fills the record from a file model
 * (_DrawModel) or a built-in shape (l3dEffectDrawShape), chains the root's records and registers
 * one group for them. Create must come before Draw, because Draw uses the renderer without
 * checking it. PrepareDrawing and _DrawCallback set the device states through the same
 * SetDrawStates.
 */
#include "model/effect/l3d_effect_draw.h"

#include "base/lerr/lerr.h"
#include "model/effect/l3d_effect_files.h"
#include "model/effect/l3d_effect_math.h"
#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer.h"

#include <set>

namespace {

// The stride passed to DrawIndexedPrimitiveUP: the vertices are the renderer's own vertex type, as
// ReserveZSDVertices hands them out.
constexpr std::uint32_t kVertexStride = sizeof(L3D_RENDERER_VERTEX);


// The fixed-function blend factors of one blend kind, and whether alpha test drops texels whose
// alpha is 0.
struct BlendStates {
    std::uint32_t source;
    std::uint32_t destination;
    bool alphaTest;
};

// Indexed by the image's blend kind, so any kind of 6 or more must be refused before it is used as
// an index. Only kinds 0 and 1 enable alpha test.
constexpr BlendStates kBlends[L3D_EFFECT_BLEND_COUNT] = {
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},     {D3DBLEND_SRCALPHA, D3DBLEND_ONE, true},
    {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, false},         {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, false},
    {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA, false}, {D3DBLEND_DESTCOLOR, D3DBLEND_ONE, false},
};

// The parts of the effects lie apart in memory and each is read once per
// frame: asking for the next one's lines while this one draws hides most of
// the wait for them.
void Prefetch(const L3D_EFFECT_WORKPART* part)
{
    if (!part)
        return;
    // Requests the link field and the last element of the world matrix, so both ends of the record
    // are fetched ahead of use.
    __builtin_prefetch(&part->drawNext);
    __builtin_prefetch(&part->worldMatrix.m[3][3]);
}

// Billboards and trails are placed in view space by their own means; the
// rest through the part's world matrix times the view.
constexpr std::int32_t kModelBillboard = -4;

// The view's turn undone, then the view: the same for every billboard of a
// frame.
LMat FacingView(const LMat& view)
{
    // facing starts as the identity so that its fourth row and column add nothing.
    LMat facing = l3dEffectIdentity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            facing.m[r][c] = view.m[c][r];
    }
    // With the view's upper 3×3 an orthonormal turn R, R transposed times R leaves the identity
    // there, so only the view's fourth row (its move) remains. For a view that only turns, the
    // product is the identity.
    return l3dEffectMultiply(facing, view);
}

[[noreturn]] void FailBlend(std::uint32_t blend)
{
    lErrFatal("[L3DEffectManager::Draw] 未対応のblend(%d)", static_cast<int>(blend));
}

// Blending by the state's kind, its texture, the vertices as they are in
// view space: what every effect element is drawn under.
void SetDrawStates(L3DRenderer& renderer, const L3D_EFFECT_DRAWSTATE& state)
{
    L3DDevice& device = *renderer.device;
    // Resetting first keeps states left by whatever drew before this element from carrying over
    // into it.
    device.ResetState();
    // No culling, so shapes draw from either side. No depth writes, so overlapping translucent
    // elements do not hide one another.
    device.SetStateRender(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetStateRender(D3DRS_ZWRITEENABLE, 0);
    device.SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
    const LMat identity = l3dEffectIdentity();
    // The world and view are identities because the vertices are already in view space; only the
    // projection applies.
    renderer.BeginNoLight(identity, identity, renderer.projection);
    const BlendStates& blend = kBlends[state.blend];
    device.SetStateRender(D3DRS_SRCBLEND, blend.source);
    device.SetStateRender(D3DRS_DESTBLEND, blend.destination);
    // Kinds 2 to 5 leave alpha test as ResetState put it.
    if (blend.alphaTest) {
        device.SetStateRender(D3DRS_ALPHATESTENABLE, 1);
        device.SetStateRender(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device.SetStateRender(D3DRS_ALPHAREF, 0);
    }
    // An untextured state holds a null texture, which unbinds stage 0.
    device.SetStateTexture(0, state.texture);
    device.FlushState();
}

} // namespace

void L3DEffectDrawer::_GrowZsdParts()
{
    dbtl::rcptr<_L3D_EFFECT_ZSDPART_ALLOC> block;
    block.Create();
    // Enlarges the pointer buffer before the loop, so that indices zsdPartCount up to zsdPartCount
    // + kRecords are in range.
    zsdParts._Grow(std::size_t{zsdPartCount} + _L3D_EFFECT_ZSDPART_ALLOC::kRecords);
    for (_L3D_EFFECT_ZSDPART& record : block->records) {
        // The callback is set once, when the record is made; reuse leaves it in place.
        record.element.callback = &L3DEffectDrawer::_DrawCallback;
        zsdParts[zsdPartCount++] = &record;
    }
    // The list keeps the block alive, and the pointers in zsdParts point into it.
    zsdBlocks.AddTail(block);
}

_L3D_EFFECT_ZSDPART& L3DEffectDrawer::_TakeZsdPart()
{
    // Grows only when every record is handed out. For example, with 64 records and zsdUsed_ at 64,
    // one block is added and zsdPartCount becomes 128.
    if (zsdUsed_ == zsdPartCount)
        _GrowZsdParts();
    return *zsdParts[zsdUsed_++];
}

// An image whose texture is not in the table draws untextured with its own
// blend kind; an unknown blend kind is fatal before anything is indexed.
L3D_EFFECT_DRAWSTATE* L3DEffectDrawer::_DrawStateOf(const L3D_EFFECT_IMAGE& image)
{
    // Checked before either table is indexed, because both are sized by the blend count.
    if (image.blend >= L3D_EFFECT_BLEND_COUNT)
        FailBlend(image.blend);
    // Images that share a texture and a blend kind get the same state pointer.
    if (image.texture < files_.textureCount)
        return &files_.textures[image.texture].states[image.blend];
    return &untexturedStates_[image.blend];
}

void L3DEffectDrawer::_DrawModel(_L3D_EFFECT_ZSDPART& record, const L3D_EFFECT_MODEL& model,
                                 const L3D_EFFECT_IMAGE& image, const L3D_EFFECT_WORKPART& part, const LMat& m)
{
    // The counts are set even for an empty model; its vertices then stay null.
    record.element.vertexCount = model.vertexCount;
    record.element.indexCount = model.indexCount;
    record.element.indices = model.indices.Get();
    record.element.vertices = nullptr;
    if (model.vertexCount == 0)
        return;
    L3D_RENDERER_VERTEX* out = renderer_->ReserveZSDVertices(model.vertexCount);
    record.element.vertices = out;
    // Maps the model's 0..1 coordinates into the image's rectangle. For example, left 0.25, right
    // 0.75 and source u 0.5 give u 0.5.
    const float width = image.texRight - image.texLeft;
    const float height = image.texBottom - image.texTop;
    for (std::uint32_t i = 0; i < model.vertexCount; ++i) {
        const L3D_EFFECT_MODELVERTEX& source = model.vertices[i];
        L3D_RENDERER_VERTEX& vertex = out[i];
        vertex.position = l3dEffectTransformCoord(LVec3{source.position[0], source.position[1], source.position[2]}, m);
        // Each vertex colour is the model's colour times the part's draw colour, channel by
        // channel.
        vertex.color = l3dEffectPackColor(source.color[0] * part.drawColor[0], source.color[1] * part.drawColor[1],
                                          source.color[2] * part.drawColor[2], source.color[3] * part.drawColor[3]);
        vertex.u = image.texLeft + width * source.u;
        vertex.v = image.texTop + height * source.v;
    }
}

L3D_EFFECT_ELEMENT_SIZE L3DEffectDrawer::_SizeOf(const L3D_EFFECT_WORKPART& part,
                                                const L3D_EFFECT_WORKROOT& root) const
{
    // Models 0 and up must lie in the file tables, and -1 to -5 are built-in shapes. A model of 6
    // with 6 models loaded, or -6, is fatal.
    if (part.model >= 0 && static_cast<std::uint32_t>(part.model) < files_.modelCount) {
        const L3D_EFFECT_MODEL& model = files_.models[static_cast<std::uint32_t>(part.model)];
        return {model.vertexCount, model.indexCount};
    }
    if (part.model < 0 && part.model >= L3D_EFFECT_MODEL_TRAIL)
        return l3dEffectShapeSize(part.model, part, root);
    lErrFatal("[L3DEffectManager::Draw] 未対応のモデル(%d)", part.model);
}

bool L3DEffectDrawer::_TakeShare(const L3D_EFFECT_ELEMENT_SIZE& size)
{
    // Both counts must fit; on failure nothing is taken. queuedVertices is never reset here, so it
    // adds up over every Draw.
    if (size.vertices <= verticesLeft_ && size.indices <= indicesLeft_) {
        verticesLeft_ -= size.vertices;
        indicesLeft_ -= size.indices;
        queuedVertices += size.vertices;
        return true;
    }
    // Logs once, until ResetWarnings clears the flag.
    if (!cutWarned_)
        lLog(0, "[L3DEffectManager::Draw] 1回の描画の頂点数(%u)かインデックス数(%u)の上限を超えるパーツの描画を省略",
             kMaxVerticesPerDraw, kMaxIndicesPerDraw);
    cutWarned_ = true;
    return false;
}

void L3DEffectDrawer::Create(L3DRenderer& owner)
{
    renderer_ = &owner;
}

void L3DEffectDrawer::Release()
{
    // With the count at zero, the next _TakeZsdPart grows from an empty pool.
    zsdParts.FreeStorage();
    zsdBlocks.RemoveAll();
    zsdPartCount = 0;
    renderer_ = nullptr;
}

void L3DEffectDrawer::ResetWarnings()
{
    cutWarned_ = false;
}

void L3DEffectDrawer::PrepareDrawing()
{
    if (!renderer_)
        return;
    // A set of state pointers, so each distinct state is prepared once however many images share
    // it.
    std::set<const L3D_EFFECT_DRAWSTATE*> prepared;
    for (std::uint32_t i = 0; i < files_.imageCount; ++i) {
        const L3D_EFFECT_IMAGE& image = files_.images[i];
        // An unknown kind is fatal only if an effect ever draws the image.
        if (image.blend >= L3D_EFFECT_BLEND_COUNT)
            continue;
        const L3D_EFFECT_DRAWSTATE* state = _DrawStateOf(image);
        if (!prepared.insert(state).second)
            continue;
        SetDrawStates(*renderer_, *state);
        renderer_->PrepareStates();
    }
}

void L3DEffectDrawer::Draw(const L3D_EFFECT_WORKROOT* head)
{
    if (!head)
        return;
    const LMat& view = renderer_->view;
    // Computed once per Draw, because every billboard of the frame uses the same product.
    const LMat facingView = FacingView(view);
    // The share is refilled for each Draw.
    verticesLeft_ = kMaxVerticesPerDraw;
    indicesLeft_ = kMaxIndicesPerDraw;
    for (const L3D_EFFECT_WORKROOT* root = head; root; root = root->next) {
        // The record count starts again with each root.
        zsdUsed_ = 0;
        // The next effect's first part, and the one after's record, where
        // the first part is named.
        if (root->next) {
            Prefetch(root->next->drawHead);
            if (root->next->next)
                __builtin_prefetch(&root->next->next->drawHead);
        }
        for (const L3D_EFFECT_WORKPART* part = root->drawHead; part; part = part->drawNext) {
            Prefetch(part->drawNext);
            // Loaded files name only images of the table; a part that still
            // names none (a sequence before its first image) draws nothing.
            if (static_cast<std::uint32_t>(part->image) >= files_.imageCount)
                continue;
            // The share is checked before a record is taken, so a part left out takes no record.
            if (!_TakeShare(_SizeOf(*part, *root)))
                continue;
            const L3D_EFFECT_IMAGE& image = files_.images[static_cast<std::uint32_t>(part->image)];
            LMat partView;
            // Billboards and trails skip world times view; their shapes are placed from view and
            // facingView.
            if (part->model > kModelBillboard)
                partView = l3dEffectMultiply(part->worldMatrix, view);
            _L3D_EFFECT_ZSDPART& record = _TakeZsdPart();
            record.element.user = _DrawStateOf(image);
            // Elements of blend kind 1 carry flags 3, all others flags 1.
            record.element.flags = image.blend == 1 ? 3 : 1;
            if (part->model >= 0) {
                // _SizeOf has already proved this model number below modelCount.
                _DrawModel(record, files_.models[static_cast<std::uint32_t>(part->model)], image, *part, partView);
            } else {
                const L3D_EFFECT_SHAPE_INPUT input{
                    image, *part, *root, partView, view, facingView,
                    l3dEffectPackColor(part->drawColor[0], part->drawColor[1], part->drawColor[2], part->drawColor[3])};
                if (!l3dEffectDrawShape(*renderer_, record, part->model, input)) {
                    // Gives back the record just taken; it is the last one handed out, so lowering
                    // the count is enough.
                    --zsdUsed_;
                    continue;
                }
            }
            record.element.sortPositions = record.element.vertices;
        }
        // A root that queued nothing registers no group.
        if (zsdUsed_ == 0)
            continue;
        // Chains the records in the order they were taken, ending with null.
        for (std::uint32_t i = 0; i + 1 < zsdUsed_; ++i)
            zsdParts[i]->element.next = &zsdParts[i + 1]->element;
        zsdParts[zsdUsed_ - 1]->element.next = nullptr;
        L3D_RENDERER_ZSD_GROUP group{};
        // The group's position is the root part's world origin carried into view space.
        group.position = l3dEffectViewOrigin(root->rootPart.worldMatrix, view);
        group.first = &zsdParts[0]->element;
        renderer_->RegistZSD(group);
    }
}

void L3DEffectDrawer::_DrawCallback(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices,
                                    std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                                    void* user)
{
    // user is the state pointer that Draw stored through _DrawStateOf.
    const L3D_EFFECT_DRAWSTATE& state = *static_cast<const L3D_EFFECT_DRAWSTATE*>(user);
    // Checked again, because this pointer arrives through the queue rather than from the image
    // table.
    if (state.blend >= L3D_EFFECT_BLEND_COUNT)
        FailBlend(state.blend);
    SetDrawStates(renderer, state);
    L3DDevice& device = *renderer.device;
    // A triangle list, so 6 indices draw 2 triangles.
    device.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, indexCount / 3, indices,
                                          D3DFMT_INDEX16, vertices, kVertexStride);
    // In Direct3D 9, an UP draw leaves no stream source or index buffer bound; the cached state is
    // cleared to match.
    device.state.streamSource = nullptr;
    device.state.indices = nullptr;
}
