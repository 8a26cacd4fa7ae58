/*
 * Three read-only natives tell a script whether network sync is on, what the sync id is and which
 * game version is configured. All three go through the calling machine's System.
 */
#include "game/engine/global_query_natives.h"

#include "game/config/config.h"
#include "game/engine/engine_natives.h"
#include "game/net/net.h"
#include "game/system/system.h"

namespace {

bool globalIsNetSync(HSQUIRRELVM vm)
{
    // Network sync counts as on exactly when the System has a Net.
    return systemOfScript(vm).net() != nullptr;
}

SQInteger globalGetNetSyncId(HSQUIRRELVM vm)
{
    Net* net = systemOfScript(vm).net();
    // Without a Net there is no id, so -1 is returned.
    return net ? net->getSyncId() : -1;
}

SQInteger globalGetGameVersion(HSQUIRRELVM vm)
{
    // config() is dereferenced without a check, so the System must have its config whenever a
    // script calls this.
    return static_cast<SQInteger>(systemOfScript(vm).config()->version);
}

} // namespace

void bindGlobalQueryNatives(ScriptObject& table)
{
    table.bindNative(u"globalIsNetSync", &globalIsNetSync)
        .bindNative(u"globalGetNetSyncId", &globalGetNetSyncId)
        .bindNative(u"globalGetGameVersion", &globalGetGameVersion);
}
