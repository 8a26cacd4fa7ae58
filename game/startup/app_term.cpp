// The shut-down of the game, every step run whatever failed before it.

#include "game/startup/app_main.h"

#include "game/config/config.h"
#include "game/file/missing_archives.h"
#include "game/run/run_globals.h"
#include "game/system/system.h"

#include "base/dbtl/ddebug.h"
#include "base/kov/kovbase.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovtimer.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "model/effect/l3d_effect_texture.h"
#include "model/l3d_model_makers.h"
#include "render/device/l3dadapter.h"

namespace {

// Runs one shut-down step; a failure (already reported) does not keep the
// steps after it from running. False when the step failed.
template <typename Step>
bool runStep(Step&& step)
{
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool appTerm()
{
    // The parameter file is saved before any kept box is shown: a box waits
    // for somebody to answer it, and a session that ends at logout has
    // nobody.
    const bool saved = runStep([] {
        if (gSystem)
            gSystem->shutdown();
    });
    runStep([] {
        delete gSystem;
        gSystem = nullptr;
    });
    runStep([] {
        delete gConfig;
        gConfig = nullptr;
    });
    runStep(kovMswShowKeptBoxes);
    runStep(lfmTerm);
    runStep(missingArchivesClear);
    runStep(l3dUnregisterModelMakers);
    runStep([] { l3dSetEffectTextureGetter(nullptr); });
    runStep(l3dTerm);
    runStep(kovMswShowKeptBoxes);
    runStep(lErrTerm);
    runStep([] { dbtl::DDebug::Global().Close(); });
    runStep(kovTimerTerm);
    runStep(_kovMswTerm);
    runStep(kovBaseTerm);
    return saved;
}
