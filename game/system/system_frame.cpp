// The System's per-frame step and the lounge's records.

#include "game/system/system.h"

#include "game/config/config.h"
#include "game/input/input_engine.h"
#include "game/net/lounge_record.h"
#include "game/net/net.h"
#include "game/script/script_vm_manager.h"

#include "base/kov/kovreport.h"
#include "platform/msw/main_window.h"

#include <array>
#include <cstdint>

void System::pollFrame()
{
    if (window_)
        kovMswWindowUpdate(window_);
    if (input_)
        input_->poll();
    if (net_) {
        pollLounge();
        net_->exchange();
        if (window_ && window_->quitRequest)
            requestQuit();
    } else if (window_ && window_->closeRequest) {
        window_->closeRequest = 0;
        // The session's end brings a close request too, and its own line.
        if (!window_->quitRequest)
            kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] The main window was asked to close.",
                "System::pollFrame");
        requestQuit();
    }
    manager_->collectGarbageStep();
}

void System::pollLounge()
{
    if (!config_)
        return;
    std::array<unsigned char, Config::LOUNGE_RECORD_SIZE> record;
    while (config_->readLoungeData(record.data())) {
        if (loungeReadRecord(record.data()).command == LOUNGE_STOP) {
            kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] The lounge asked the game to stop.",
                "System::pollLounge");
            requestQuit();
        }
    }
}
