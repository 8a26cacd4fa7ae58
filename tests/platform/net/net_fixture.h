#pragma once

#include "base/kov/kovreport.h"
#include "platform/net/msw_net.h"
#include "platform/net/net_resolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

// A net layer started for one test and shut down after it, with fatal
// reports turned into exceptions and the real lookup and thread starter
// restored.
class NetLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        kovReportSetHook([](int32_t level) {
            if (level == KOV_REPORT_ERROR)
                throw std::runtime_error("fatal report");
        });
        kovMswNetInit();
    }

    void TearDown() override
    {
        _kovMswNetTerm();
        _kovMswNetSetLookup(nullptr);
        _kovMswNetSetThreadStart(nullptr);
        kovReportSetHook(nullptr);
    }

    // Calls `step` every millisecond until it gives true or `seconds` pass.
    static bool within(double seconds, const std::function<bool()>& step)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!step()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Polls the current connection until it leaves "not yet"; its last result.
    static KOVRA_RESULT pollConnect(double seconds = 5)
    {
        KOVRA_RESULT result = KOV_MSW_NOT_YET;
        within(seconds, [&] { return (result = kovMswNetConnectPoll()) != KOV_MSW_NOT_YET; });
        return result;
    }

    static KOVRA_RESULT acceptPeer(KOVRA_SOCKET* listening, double seconds = 5)
    {
        KOVRA_RESULT result = KOV_MSW_NOT_YET;
        within(seconds, [&] { return (result = kovMswNetAccept(listening)) != KOV_MSW_NOT_YET; });
        return result;
    }
};
