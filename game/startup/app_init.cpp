// The start-up of the game in its fixed order, and the mounting of resources.

#include "game/startup/app_main.h"

#include "game/config/config.h"
#include "game/engine/float_control.h"
#include "game/file/ddata_kovra_log.h"
#include "game/file/lfm_kovra.h"
#include "game/file/missing_archives.h"
#include "game/run/run_globals.h"
#include "game/system/system.h"

#include "base/dbtl/ddebug.h"
#include "base/kov/kovbase.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovtimer.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "platform/kovimage/kovimage.h"
#include "platform/msw/platform_startup.h"
#include "platform/net/msw_net.h"
#include "platform/win/msw_dll.h"
#include "model/effect/l3d_effect_texture.h"
#include "model/l3d_model_makers.h"
#include "render/device/l3dadapter.h"

namespace {

constexpr uint32_t LARGE_RESOURCE_WIDTH = 1024;

} // namespace

void gameReportHook(int32_t level)
{
    if (level == KOV_REPORT_ERROR)
        lErrThrow();
}

bool appLoadResources(Config& config)
{
    const bool found = _loadResource(u"res");
    const KOVRA_MSW_VIDEO_SETTING& video = config.video;
    if ((video.flags & KOV_MSW_VIDEO_VALID) != 0 && video.mode.width >= LARGE_RESOURCE_WIDTH)
        _loadResource(u"resL");
    else if (_loadResource(u"resS"))
        config.resourceScale = 2;
    return found;
}

bool appInit()
{
    kovBaseInit();
    {
        KovSpinLockGuard hold(kovReportLock());
        kovReportSetHook(gameReportHook);
    }
    // The hook ends the run in order, so an error's box waits until the
    // shut-down has saved the parameter file (appTerm shows it).
    kovMswSetKeepingErrorBoxes(true);
    kovMswUseDisplayMessageBoxes();
    // Before the first archive: a start that fails there leaves its log.
    _kovMswLogOpen();
    missingArchivesClear();
    if (!_loadResource(u"system"))
        missingArchiveNote("system.dat");
    runBaseScript();
    gameSetFloatControl();
    kovImageInit();
    // The program's own platform, unless its caller registered one (which
    // may wrap this one).
    if (!kovMswGetPlatform())
        kovMswSetPlatform(kovMswSdlPlatform());
    _kovMswInit();
    kovLogLevel = KOV_REPORT_INFORMATION;
    kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] This is logger of netsync", "appInit");
    kovTimerInit();
    kovMswNetInit();

    dbtl::DDebug& debug = dbtl::DDebug::Global();
    debug.Close();
    debug.Stream().OpenOverride("log", DDataKovraLog::Global());
    debug.SetEnabled(true);

    lErrSetMode(L3D_ERRMODE_DEFER);
    // The log keeps level 0: the engine's errors and, once each, what a cap
    // cut. Higher levels are detail for debugging, some of it written at
    // every call (a play of released effect data), which would flood it.
    lLogSetThreshold(0);

    dbtl::rcptr<LFmOverride> override;
    override.Create<LFmKovra>();
    lfmTerm();
    packNumber = lfmRegistPack("");
    lfmCurrentPack = packNumber;
    lfmRegistOverride(override);
    l3dInit(kovMswD3D9);
    l3dRegisterModelMakers();
    l3dInstallRendererTextureGetter();

    gConfig = new Config();
    if (gConfig->init() != 0)
        return false;

    if (!appLoadResources(*gConfig))
        missingArchiveNote("res.dat");

    gSystem = new System();
    gSystem->init(gConfig);
    return true;
}
