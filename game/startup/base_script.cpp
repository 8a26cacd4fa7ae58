// The base script "sys/base", run once at start-up.

#include "game/startup/app_main.h"

#include "game/script/script_vm.h"
#include "game/script/script_vm_manager.h"

#include "base/kov/kovpath.h"

namespace {

void setAppDir(HSQUIRRELVM, const SQChar* directory)
{
    kovFileSetAppDir(directory);
}

} // namespace

void runBaseScript()
{
    ScriptVMManager manager;
    ScriptVM* machine = new ScriptVM(manager);
    machine->getRootTable().bindNative(u"setAppDir", &setAppDir);
    machine->load(u"sys/base", nullptr, nullptr, false);
}
