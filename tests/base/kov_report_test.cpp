#include "base/kov/kovreport.h"

#include "report_lock_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Captured {
    std::vector<std::pair<int32_t, std::u16string>> reports;
    std::vector<int32_t> hooks;
};
Captured captured;

void captureSink(int32_t level, const char16_t* text)
{
    captured.reports.emplace_back(level, text);
}

void captureHook(int32_t level)
{
    captured.hooks.push_back(level);
    if (level == KOV_REPORT_ERROR)
        throw std::runtime_error("fatal report");
}

class KovReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        captured = {};
        kovReportSetSink(captureSink);
        kovReportSetHook(captureHook);
    }
    void TearDown() override
    {
        kovReportSetSink(nullptr);
        kovReportSetHook(nullptr);
    }
};

TEST_F(KovReport, SinkThenHookWithTheFormattedText)
{
    kovReport(KOV_REPORT_WARNING, u"Warning: [%s] %ls %d", "tag", u"value", 3);
    ASSERT_EQ(captured.reports.size(), 1u);
    EXPECT_EQ(captured.reports[0].first, KOV_REPORT_WARNING);
    EXPECT_EQ(captured.reports[0].second, u"Warning: [tag] value 3");
    EXPECT_EQ(captured.hooks, std::vector<int32_t>{KOV_REPORT_WARNING});
}

TEST_F(KovReport, LongReportIsCutNotEmptied)
{
    const std::u16string long_text(1500, u'x');
    kovReport(KOV_REPORT_MESSAGE, u"%ls", long_text);
    ASSERT_EQ(captured.reports.size(), 1u);
    EXPECT_EQ(captured.reports[0].second, std::u16string(KOV_REPORT_CAPACITY - 1, u'x'));
}

TEST_F(KovReport, ThrowingHookLeavesTheLockFree)
{
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: boom"), std::runtime_error);
    EXPECT_THROW(kovCheckAlloc(static_cast<int*>(nullptr)), std::runtime_error);
    EXPECT_EQ(captured.reports.back().second, u"Error: Out of memory.");
    // Another thread can take the report lock: nothing was left held.
    EXPECT_TRUE(kovtest::reportLockFreeElsewhere());
}

TEST_F(KovReport, CheckAllocPassesPointersThrough)
{
    int value = 0;
    EXPECT_EQ(kovCheckAlloc(&value), &value);
    EXPECT_TRUE(captured.reports.empty());
}

// Running out of memory, caught where the run ends, is an error in the log
// (the sink's level 0 gives its "[Err] " tag) and comes back to the catcher,
// whether the hook would throw or exit.
TEST_F(KovReport, ACaughtErrorReachesTheSinkAtLevelZeroAndSkipsTheHook)
{
    for (const KOVRA_REPORT_HOOK hook : {captureHook, static_cast<KOVRA_REPORT_HOOK>(nullptr)}) {
        captured = {};
        kovReportSetHook(hook);
        kovReportCaughtError(u"Error: [%s] メモリが不足しています。", "AppMain");
        ASSERT_EQ(captured.reports.size(), 1u);
        EXPECT_EQ(captured.reports[0].first, KOV_REPORT_ERROR);
        EXPECT_EQ(captured.reports[0].second, u"Error: [AppMain] メモリが不足しています。");
        EXPECT_TRUE(captured.hooks.empty());
    }
}

struct Stage {
    const char* what;
    bool lockFree;
    bool operator==(const Stage&) const = default;
};
std::vector<Stage> stages;

// The sink runs under the report lock; its show (a message box, which may
// wait long for its answer) after it with the lock free, for every kind of
// report, and before the hook. A sink set without a show drops the show.
TEST_F(KovReport, TheSinksShowFollowsItWithTheLockFree)
{
    kovReportSetSink([](int32_t, const char16_t*) { stages.push_back({"sink", kovtest::reportLockFreeElsewhere()}); },
        [](int32_t, const char16_t*) { stages.push_back({"show", kovtest::reportLockFreeElsewhere()}); });
    kovReportSetHook([](int32_t) { stages.push_back({"hook", kovtest::reportLockFreeElsewhere()}); });
    const std::vector<Stage> withHook{{"sink", false}, {"show", true}, {"hook", true}};
    struct Case {
        const char* what;
        void (*report)();
        std::vector<Stage> expected;
    };
    const Case cases[] = {
        {"formatted", [] { kovReport(KOV_REPORT_WARNING, u"Warning: %d", 1); }, withHook},
        {"text", [] { kovReportText(KOV_REPORT_MESSAGE, u"Message"); }, withHook},
        {"caught error", [] { kovReportCaughtError(u"Error: %s", "caught"); }, {{"sink", false}, {"show", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stages.clear();
        c.report();
        EXPECT_EQ(stages, c.expected);
    }
    kovReportSetSink([](int32_t, const char16_t*) { stages.push_back({"sink", false}); });
    stages.clear();
    kovReportText(KOV_REPORT_WARNING, u"Warning");
    EXPECT_EQ(stages, (std::vector<Stage>{{"sink", false}, {"hook", true}}));
}

TEST(KovReportDeathTest, DefaultHookExitsWithCodeOneAfterTheSink)
{
    EXPECT_EXIT(kovReport(KOV_REPORT_ERROR, u"Error: fatal %d", 7), ::testing::ExitedWithCode(1), "Error: fatal 7");
}

TEST(KovReportDeathTest, HookThatReturnsFromAFatalReportStillEnds)
{
    EXPECT_EXIT(
        {
            kovReportSetHook([](int32_t) {});
            kovReportText(KOV_REPORT_ERROR, u"Error: returned");
        },
        ::testing::ExitedWithCode(1), "Error: returned");
}

} // namespace
