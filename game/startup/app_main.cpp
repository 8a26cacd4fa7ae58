#include "game/startup/app_main.h"

#include "game/file/missing_archives.h"
#include "game/simple/simple_engine.h"
#include "game/system/system.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovrunending.h"
#include "base/lerr/lexcept_game.h"
#include "platform/msw/msw.h"

#include <exception>
#include <new>

namespace {

constexpr char16_t START_SCRIPT[] = u"start/main.cnut";

// The first screen: the screen engine on the directory "start". Without its
// script nothing would ever be shown and nothing could end the screen, so
// a missing one (no resource archive, say) is an error, which names the
// archives that are missing too.
Engine* makeStartEngine(System& system)
{
    if (kovFileExists(START_SCRIPT) != KOV_OK)
        kovReport(KOV_REPORT_ERROR, u"Error: [%s] \"%ls\"を開けません。%s", "AppMain", START_SCRIPT,
                  missingArchivesText());
    auto* engine = new simple::Engine();
    engine->init(&system, u"start");
    return engine;
}

// The line of a run that ends by an error. A quit request (the window
// closed, a signal, the lounge) leaves by LExceptGame too, but its line was
// written where it was asked for.
void noteEndByError()
{
    if (!gSystem || !gSystem->isQuitRequested())
        kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] The game ends after an error.", "AppMain");
}

// The line of a run that leaves by LExceptGame, which an error's report, a
// quit request and a stop all throw. While the run is ending it has been
// stopped: by a frame that took the signal, or by a load that the stop cut
// short (a decode, a model's textures) before any loop had taken it. The
// window system takes the stop now, if it is still there, with its line,
// as a frame's pump does.
void noteEndByLExceptGame()
{
    if (!kovRunEnding()) {
        noteEndByError();
        return;
    }
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

} // namespace

int AppMain()
{
    return appMainWith(makeStartEngine);
}

int appMainWith(AppFirstEngine makeFirstEngine)
{
    // Scripts prepare their next screen through the engine base, which only
    // calls the registered maker.
    simple::registerScreenEngine();
    int result = 1;
    try {
        if (appInit()) {
            gSystem->setNextEngine(makeFirstEngine(*gSystem));
            gSystem->run();
            result = 0;
            kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] The last screen ended without a next one.",
                "AppMain");
        } else {
            kovReport(KOV_REPORT_INFORMATION,
                u"Information: [%s] The start was called off: the launcher was cancelled or the lounge's arguments "
                u"were refused.",
                "AppMain");
        }
    } catch (const LExceptGame&) {
        noteEndByLExceptGame();
    } catch (const std::bad_alloc&) {
        // Each of these ended the run: errors, though no report threw them.
        kovReportCaughtError(u"Error: [%s] メモリが不足しています。", "AppMain");
        noteEndByError();
    } catch (const std::exception& error) {
        kovReportCaughtError(u"Error: [%s] %s", "AppMain", error.what());
        noteEndByError();
    } catch (...) {
        kovReportCaughtError(u"Error: [%s] unexpected exception", "AppMain");
        noteEndByError();
    }
    // A caller that finds exit code 0 relies on the parameter file's
    // results and cleared mode being on disk, and on the log holding every
    // line of the run.
    if (!appTerm() || _kovMswLogLostLines())
        result = 1;
    return result;
}
