#include "game/startup/app_main.h"

#include "game/simple/simple_engine.h"
#include "game/system/system.h"

#include "base/kov/kovreport.h"
#include "base/lerr/lexcept_game.h"

#include <exception>
#include <new>

namespace {

// The first screen: the screen engine on the directory "start".
Engine* makeStartEngine(System& system)
{
    auto* engine = new simple::Engine();
    engine->init(&system, u"start");
    return engine;
}

} // namespace

int AppMain()
{
    return appMainWith(makeStartEngine);
}

int appMainWith(AppFirstEngine makeFirstEngine)
{
    int result = 1;
    try {
        if (appInit()) {
            gSystem->setNextEngine(makeFirstEngine(*gSystem));
            gSystem->run();
            result = 0;
        }
    } catch (const LExceptGame&) {
    } catch (const std::bad_alloc&) {
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] メモリが不足しています。", "AppMain");
    } catch (const std::exception& error) {
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] %s", "AppMain", error.what());
    } catch (...) {
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] unexpected exception", "AppMain");
    }
    appTerm();
    return result;
}
