/*
 * Hands the renderer three makers for what the model library builds: the effect manager, the
 * sound-effect manager and object instances. Each maker creates the object, runs its own setup
 * with the renderer's arguments and stores it in the renderer-side pointer. Unregistering passes
 * null for all three makers.
 */
#include "model/l3d_model_makers.h"

#include "model/effect/l3d_effect_manager.h"
#include "model/instance/l3d_object_instance.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer_seams.h"

namespace {

void MakeEffectManager(dbtl::rcptr<L3DRendererEffects>& out, L3DRenderer& renderer)
{
    dbtl::rcptr<L3DEffectManager> manager;
    manager.Create();
    manager->Create(renderer);
    out = manager;
}

void MakeSeManager(dbtl::rcptr<L3DRendererSounds>& out, const dbtl::rcptr<dbtl::DsndManager>& sound,
                   float frameRate)
{
    out.Create<L3DSeManager>(sound, frameRate);
}

L3DRendererInstance* MakeObjectInstance(dbtl::rcptr<L3DObjectInstance>& out, L3DRenderer& renderer,
                                        const dbtl::rcptr<L3DObjectData>& data, const L3D_OBJINST_LOADCONTEXT& context)
{
    dbtl::rcptr<L3DObjectInstance> instance;
    instance.Create();
    instance->Create(renderer, data, context);
    out = instance;
    // out keeps the reference; the raw pointer returned is the same object seen through its
    // renderer-instance interface.
    return instance.Get();
}

} // namespace

void l3dRegisterModelMakers()
{
    l3dRegisterEffectManagerMaker(&MakeEffectManager);
    l3dRegisterSeManagerMaker(&MakeSeManager);
    l3dRegisterObjectInstanceMaker(&MakeObjectInstance);
}

void l3dUnregisterModelMakers()
{
    l3dRegisterEffectManagerMaker(nullptr);
    l3dRegisterSeManagerMaker(nullptr);
    l3dRegisterObjectInstanceMaker(nullptr);
}
