/*
 * Holds a sound-effect manager over a shared sound manager, stops all of its voices on request,
 * and finds that manager from a renderer.
 */
#include "model/se/l3d_se_manager.h"

#include "render/renderer/l3d_renderer.h"

L3DSeManager::L3DSeManager(const dbtl::rcptr<dbtl::DsndManager>& sound, float frameRate)
    : soundManager(sound), manager(sound.Get(), frameRate)
{
}

void L3DSeManager::StopAllVoices()
{
    manager.StopAll();
}

LSeManager* l3dGetSeManager(const L3DRenderer& renderer)
{
    auto* holder = dynamic_cast<L3DSeManager*>(renderer.seManager.Get());
    return holder ? &holder->manager : nullptr;
}
