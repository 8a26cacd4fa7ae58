/*
 * Test base that runs the platform's DirectInput layer over a fresh fake driver for each test and
 * keeps the reports raised during it. SetUp clears old reports, installs the sink, selects the
 * driver, loads the layer and gives window() the focus. TearDown undoes these steps in the
 * opposite order.
 */
#pragma once

#include "base/kov/kovreport.h"
#include "platform/input/fake/fake_input_driver.h"
#include "platform/win/msw_dll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The platform's input objects over a fake driver, with the reports of the
// test kept.
class FakeInput : public ::testing::Test {
protected:
    struct Report {
        int32_t level;
        std::u16string text;
        bool operator==(const Report&) const = default;
    };

    void SetUp() override
    {
        reports().clear();
        // The sink lambda captures nothing and reaches the kept reports through the static
        // accessor.
        kovReportSetSink([](int32_t level, const char16_t* text) { reports().push_back({level, text}); });
        dinput8::SelectInputDriver(driver);
        _kovMswDllLoad();
        ASSERT_NE(kovMswDInput8, nullptr);
        driver->focus = window();
    }

    void TearDown() override
    {
        _kovMswDllFree();
        dinput8::SelectInputDriver(nullptr);
        kovReportSetSink(nullptr);
    }

    static HWND window()
    {
        // The address of a static int serves as a window handle that stays the same for every
        // call; it is never a real window.
        static int native;
        return reinterpret_cast<HWND>(&native);
    }

    static std::vector<Report>& reports()
    {
        static std::vector<Report> kept;
        return kept;
    }

    // Each test gets its own driver, so pads and keys added in one test do not reach the next.
    std::shared_ptr<dinput8::FakeInputDriver> driver = std::make_shared<dinput8::FakeInputDriver>();
};
