// The stage as an actor of the battle: its model, animation and script, made
// at set-up and stepped once a frame.

#include "battle/core/ab_battle.h"
#include "battle/core/ab_environments.h"
#include "battle/stage/ab_stage.h"

#include "game/resource/resource_path.h"
#include "game/script/script_vm.h"
#include "game/system/system.h"

namespace ab {

Stage::~Stage()
{
    // Destruction lets go of the same resources as release, so the owned script VM is deleted here
    // too.
    release();
}

void Stage::release()
{
    shadowTexture.Release();
    delete script;
    script = nullptr;
    animation.Release();
    model.instance.Release();
    model.data.Release();
    battle = nullptr;
    directory = nullptr;
}

void Stage::setup(Battle& owner, const SQChar* stageDirectory)
{
    // Releasing first keeps a second set-up from leaking the earlier script or keeping its model
    // and texture; resetDefaults then undoes what the earlier script set.
    release();
    battle = &owner;
    directory = stageDirectory;
    resetDefaults();
    const std::vector<char16_t> seList = owner.seGroupList(directory, nullptr, true);
    const std::u16string path = resourceResolve(directory, u"main", "ab::Stage::setup");
    model.load(path.c_str(), *owner.system(), seList.data());
    animation = model.instance->CreateAnim("start");
    model.instance->SetAnim(animation, true);
    script = new ScriptVM(*owner.manager());
    registerStageFunctions(*script, owner);
    // The script is loaded last, after the model, the animation and the stage functions exist,
    // because its init configures the stage through them; this stage is passed in with it.
    script->loadFromDirectory(u"main", directory, owner.scriptOwner(), this);
}

void Stage::step()
{
    // Either half may be missing, as after release, and each is skipped on its own.
    if (script)
        script->work();
    if (model.instance)
        model.instance->ForwardAnimFrame();
}

} // namespace ab
