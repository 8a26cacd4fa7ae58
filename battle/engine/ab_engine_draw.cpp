// Drawing the battle: its views, then the guides' and the system's sprites.

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet_manager.h"
#include "battle/engine/ab_engine.h"

#include "game/sprite/sprite_manager.h"
#include "game/system/system.h"

#include "model/effect/l3d_effect_manager.h"
#include "platform/d3d/d3d9.h"
#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer.h"

namespace ab {

namespace {

// A view drawn while a player holds the battle still is cleared to opaque
// black first, so the owner stands out on an empty screen.
constexpr D3DCOLOR QUIESCENCE_BACKGROUND = 0xFF000000;

void drawSprites(SpriteManager* sprites)
{
    if (sprites)
        sprites->draw();
}

void prepareSpritesOf(SpriteManager* sprites)
{
    if (sprites)
        sprites->prepareDrawing();
}

} // namespace

void Engine::prepareSprites()
{
    if (systemGuide_)
        prepareSpritesOf(systemGuide_->sprites());
    prepareSpritesOf(systemSprites_.get());
    for (const std::unique_ptr<Guide>& guide : viewGuides_) {
        if (guide)
            prepareSpritesOf(guide->sprites());
    }
}

void Engine::draw()
{
    IDirect3DDevice9* device = system()->device().device;
    if (!device)
        return;
    device->BeginScene();
    if (viewCount_ == 1 || (viewCount_ == 2 && drawTypeNormal_)) {
        drawView(ViewKind::Full, 0);
    } else if (viewCount_ == 2) {
        D3DVIEWPORT9 whole{};
        device->GetViewport(&whole);
        D3DVIEWPORT9 half = whole;
        half.Width = whole.Width >> 1;
        device->SetViewport(&half);
        drawView(ViewKind::Half, 0);
        // The right half begins half a width after the viewport's own left
        // edge, which need not be the screen's.
        half.X = whole.X + half.Width;
        device->SetViewport(&half);
        drawView(ViewKind::Half, 1);
        device->SetViewport(&whole);
    }
    drawSprites(systemGuide_ ? systemGuide_->sprites() : nullptr);
    drawSprites(systemSprites_.get());
    device->EndScene();
}

void Engine::drawView(ViewKind kind, size_t view)
{
    L3DRenderer* renderer = system()->renderer().Get();
    if (!renderer)
        return;
    const CameraMatrices matrices = viewCamera(view).getMatrices(kind);
    renderer->SetViewProj(matrices.view, matrices.projection);
    const bool quiescent = quiescenceOwner_ != NO_PLAYER;
    if (quiescent) {
        if (IDirect3DDevice9* device = system()->device().device)
            device->Clear(0, nullptr, D3DCLEAR_TARGET, QUIESCENCE_BACKGROUND, 0.0f, 0);
    }
    for (std::unique_ptr<Player>& player : players_) {
        if (!player)
            continue;
        player->draw(stage_.lightDirection, stage_.lightColor, stage_.ambientColor);
        stage_.queueShadow(*renderer, player->position);
    }
    if (bullets_)
        bullets_->draw(*renderer, stage_.lightDirection, stage_.lightColor, stage_.ambientColor);
    scoretips_.draw(*renderer, stage_.lightDirection, stage_.lightColor, stage_.ambientColor);
    // Only the stage model is fogged: actors, shadows and effects are not.
    if (!quiescent) {
        stage_.applyFog(*renderer);
        stage_.draw(*renderer);
        renderer->fogOn = 0;
    }
    if (L3DEffectManager* effects = l3dGetEffectManager(*renderer))
        effects->Draw();
    renderer->DrawZSD();
    if (Guide* guide = viewGuide(view))
        drawSprites(guide->sprites());
}

} // namespace ab
