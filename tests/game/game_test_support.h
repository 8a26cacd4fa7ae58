#pragma once

#include "base/kov/kovbase.h"
#include "base/kov/kovreport.h"
#include "base/lerr/lexcept_game.h"
#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {

using kovtest::Bytes;

// Reports of one test: captured instead of logged, and a level-0 report
// throws LExceptGame as the game's report hook does.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports().clear();
        kovReportSetSink([](int32_t level, const char16_t* text) { reports().push_back({level, text}); });
        kovReportSetHook([](int32_t level) {
            if (level == KOV_REPORT_ERROR)
                throw LExceptGame{};
        });
    }
    void TearDown() override
    {
        kovReportSetHook(nullptr);
        kovReportSetSink(nullptr);
    }

    // The framework's start-up, as the program runs it first; it resets
    // the report sink and hook, which are set again for the test.
    void startFramework()
    {
        kovBaseInit();
        SetUp();
    }

    struct Report {
        int32_t level;
        std::u16string text;
    };
    static std::vector<Report>& reports()
    {
        static std::vector<Report> captured;
        return captured;
    }

    // Runs `action`, which must end in a fatal report, and gives its text.
    template <typename Action>
    std::u16string fatalText(Action&& action)
    {
        reports().clear();
        EXPECT_THROW(action(), LExceptGame);
        if (reports().empty() || reports().back().level != KOV_REPORT_ERROR)
            return u"(no fatal report)";
        return reports().back().text;
    }

    std::u16string path(const std::string& name) const { return kovtest::widen(temp / name); }

    kovtest::TempDir temp;
};

} // namespace gametest
