/*
 * Resolves a script-relative texture name against a directory, then asks the system's renderer for
 * the texture at the resulting pack path, narrowed to code page 932.
 */
#include "game/resource/load_texture.h"

#include "game/resource/resource_path.h"
#include "game/run/run_globals.h"
#include "game/system/system.h"

#include "render/renderer/l3d_renderer.h"

#include <string>

void loadTexture(const char16_t* name, dbtl::rcptr<L3DTexture>& out, System& system, const char16_t* directory,
                 bool mip)
{
    const std::u16string path = resourceResolve(directory, name, "loadTexture");
    loadTextureByPath(system, path.c_str(), out, mip);
}

void loadTextureByPath(System& system, const char16_t* path, dbtl::rcptr<L3DTexture>& out, bool mip)
{
    const std::string name = resourceNarrow(path, "loadTextureByPath");
    // The renderer fills `out` from the run's one resource pack, whose number is kept in
    // packNumber.
    system.renderer()->GetTexture(out, name.c_str(), packNumber, mip);
}
