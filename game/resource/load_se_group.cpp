/*
 * Loads sound-effect groups through the renderer's sound-effect manager. Both entry points look up
 * the manager first and stop if there is none. They then pass each path to loadExistingGroup,
 * which looks in the pack for the group's "prp" file before it asks the manager to load the group.
 */
#include "game/resource/load_se_group.h"

#include "game/resource/resource_path.h"
#include "game/run/run_globals.h"
#include "game/system/system.h"

#include "base/pack/lfm.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <string>

namespace {

// Volume type of the groups loaded by name.
constexpr uint32_t kGroupType = 1;

LSeManager* seManagerOf(System& system)
{
    const L3DRenderer* renderer = system.renderer().Get();
    return renderer ? l3dGetSeManager(*renderer) : nullptr;
}

// The group of a path without extension when the pack holds its "prp"
// file; a missing group names none and is not reported.
LSeGroupHandle loadExistingGroup(LSeManager& manager, const std::u16string& path, uint32_t type, const char* tag)
{
    const std::string groupFile = resourceNarrow(resourceChangeExt(path, u"prp", tag), tag);
    // The pack is checked before the manager is called, so an absent group quietly gives the empty
    // handle. The manager itself gets the path without its extension.
    if (!lfmIsPackDataExist(packNumber, groupFile.c_str()))
        return {};
    return manager.LoadGroup(resourceNarrow(path, tag).c_str(), type);
}

} // namespace

LSeGroupHandle loadSeGroup(System& system, const char16_t* name, const char16_t* directory)
{
    LSeManager* manager = seManagerOf(system);
    if (!manager)
        return {};
    const std::u16string path = resourceResolve(directory, name, "loadSeGroup");
    return loadExistingGroup(*manager, path, kGroupType, "loadSeGroup");
}

void loadSeGroupList(System& system, const char16_t* list, std::vector<LSeGroupHandle>& out)
{
    LSeManager* manager = seManagerOf(system);
    if (!manager)
        return;
    // `out` is cleared only after a manager has been found, so a run without one keeps the handles
    // it already had.
    out.clear();
    for (const char16_t* entry = list; entry && *entry;) {
        const std::u16string name = entry;
        // The type unit follows the name's NUL. For example, with the name "ab" (size 2) the type
        // is entry[3] and the next entry starts at entry + 4.
        const uint16_t type = entry[name.size() + 1];
        entry += name.size() + 2;
        out.push_back(loadExistingGroup(*manager, name, type, "loadSeGroupList"));
    }
}
