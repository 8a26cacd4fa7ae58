#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"

// What the renderer needs of the managers and instances it owns. They are
// built above the renderer (effects and instances by the model library, the
// sound-effect manager by the sound library through it), so the renderer
// holds them through these interfaces, and the library that implements them
// registers their makers at start-up. With no maker registered (the
// renderer's own tests), the renderer makes no such manager.

class L3DRenderer;

namespace dbtl {
class DsndManager;
}

// The renderer's effect manager.
class L3DRendererEffects : public dbtl::DObject {
public:
    // Ends every running effect root.
    virtual void KillAllRoots() = 0;
};

// The renderer's sound-effect manager.
class L3DRendererSounds : public dbtl::DObject {
public:
    // Stops every playing voice.
    virtual void StopAllVoices() = 0;
};

// A model instance made through the renderer. The renderer lists it without
// counting it; the instance takes itself off the list
// (L3DRenderer::_RemoveObjectInstance) when it goes first.
class L3DRendererInstance : public dbtl::DObject {
public:
    // Releases everything the instance holds; the game's references then
    // point at an emptied instance.
    virtual void _Release() = 0;
};

// Makes the effect manager of a renderer being created; the manager keeps
// the renderer as its context, without counting it.
using L3DEffectManagerMaker = void (*)(dbtl::rcptr<L3DRendererEffects>& out, L3DRenderer& renderer);
// Makes the sound-effect manager over a sound manager, for a frame rate.
using L3DSeManagerMaker = void (*)(dbtl::rcptr<L3DRendererSounds>& out, const dbtl::rcptr<dbtl::DsndManager>& sound,
                                   float frameRate);

// Null unregisters.
void l3dRegisterEffectManagerMaker(L3DEffectManagerMaker maker);
void l3dRegisterSeManagerMaker(L3DSeManagerMaker maker);
L3DEffectManagerMaker l3dGetEffectManagerMaker();
L3DSeManagerMaker l3dGetSeManagerMaker();
