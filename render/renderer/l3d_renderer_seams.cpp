/*
 * Keeps the two makers the upper library registers in file-scope pointers. Registering overwrites
 * and null clears them; the getters return the last maker registered, or null before any
 * registration.
 */
#include "render/renderer/l3d_renderer_seams.h"

namespace {

L3DEffectManagerMaker effectManagerMaker = nullptr;
L3DSeManagerMaker seManagerMaker = nullptr;

} // namespace

void l3dRegisterEffectManagerMaker(L3DEffectManagerMaker maker)
{
    effectManagerMaker = maker;
}

void l3dRegisterSeManagerMaker(L3DSeManagerMaker maker)
{
    seManagerMaker = maker;
}

L3DEffectManagerMaker l3dGetEffectManagerMaker()
{
    return effectManagerMaker;
}

L3DSeManagerMaker l3dGetSeManagerMaker()
{
    return seManagerMaker;
}
