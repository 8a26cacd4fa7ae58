#include "base/kov/kovmsw.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "error_capture.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

// Warnings and fatal errors carry the log tags of the framework reports.
TEST(LErr, DeferredModeKeepsWarningsAndLogsOnlyLevelZero)
{
    ErrorCapture capture;
    lErrSetMode(L3D_ERRMODE_DEFER);
    lLogSetThreshold(0);

    lErrWarning("[Test::Warn] 警告 %d", 1);
    EXPECT_EQ(capture.LogText(), "[Warn] [Test::Warn] 警告 1\r\n");
    EXPECT_TRUE(ErrorCapture::boxes().empty());

    lLog(1, "dropped");
    EXPECT_EQ(capture.LogText(), "[Warn] [Test::Warn] 警告 1\r\n");
    lLog(0, "line %s", "kept");
    EXPECT_EQ(capture.LogText(), "[Warn] [Test::Warn] 警告 1\r\nline kept\r\n");

    EXPECT_THROW(lErrFatal("[Test::Fatal] %s", "致命的"), LExceptGame);
    EXPECT_EQ(capture.LogText(), "[Warn] [Test::Warn] 警告 1\r\nline kept\r\n[Err] [Test::Fatal] 致命的\r\n");
    EXPECT_TRUE(ErrorCapture::boxes().empty());
    kovMswShowKeptBoxes();
    EXPECT_EQ(ErrorCapture::boxes(), (std::vector<std::string>{"Code:ZQ: [Test::Warn] 警告 1",
                                                               "Code:ZQ: [Test::Fatal] 致命的"}));
    kovMswShowKeptBoxes(); // the list was emptied
    EXPECT_EQ(ErrorCapture::boxes().size(), 2u);
}

// The module keeps its boxes in the framework's one list; its end forgets
// those not shown yet and leaves other modules' there.
TEST(LErr, TheModulesEndForgetsOnlyItsOwnKeptBoxes)
{
    ErrorCapture capture;
    lErrSetMode(L3D_ERRMODE_DEFER);
    static const char other = 0;
    kovMswKeepBox(&other, [] { ErrorCapture::boxes().push_back("other"); });
    lErrWarning("[A::b] kept");
    lErrTerm();
    kovMswShowKeptBoxes();
    EXPECT_EQ(ErrorCapture::boxes(), std::vector<std::string>{"other"});
}

TEST(LErr, ShowModeShowsAtOnce)
{
    ErrorCapture capture;
    lErrSetMode(L3D_ERRMODE_SHOW);
    lErrWarning("[A::b] now");
    EXPECT_EQ(ErrorCapture::boxes(), (std::vector<std::string>{"Code:ZQ: [A::b] now"}));
    kovMswShowKeptBoxes();
    EXPECT_EQ(ErrorCapture::boxes().size(), 1u);
}

TEST(LErr, LongMessagesAreCutAt2071Characters)
{
    ErrorCapture capture;
    lErrSetMode(L3D_ERRMODE_SHOW);
    lErrWarning("%s", std::string(3000, 'x').c_str());
    ASSERT_EQ(ErrorCapture::boxes().size(), 1u);
    EXPECT_EQ(ErrorCapture::boxes()[0].size(), std::string("Code:ZQ: ").size() + 2071);
}

// A double-byte character that would straddle the 2071st byte is left out
// whole, in boxes and in the log alike; one whose trail byte looks like a
// lead byte is not mistaken for a cut one.
TEST(LErr, LongMessagesAreCutOnACharacterBoundary)
{
    ErrorCapture capture;
    lErrSetMode(L3D_ERRMODE_SHOW);
    lLogSetThreshold(0);
    const std::string straddling = std::string(2070, 'x') + "\x82\xA0";
    const std::string trailLikeLead = std::string(2069, 'x') + "\x88\x9F" + "\x82\xA0";
    lErrWarning("%s", straddling.c_str());
    EXPECT_THROW(lErrFatal("%s", trailLikeLead.c_str()), LExceptGame);
    lLog(0, "%s", straddling.c_str());
    EXPECT_EQ(ErrorCapture::boxes(), (std::vector<std::string>{"Code:ZQ: " + std::string(2070, 'x'),
                                         "Code:ZQ: " + std::string(2069, 'x') + "\x88\x9F"}));
    const std::string line = std::string(2070, 'x') + "\r\n";
    EXPECT_EQ(capture.LogText(),
        "[Warn] " + line + "[Err] " + std::string(2069, 'x') + "\x88\x9F\r\n" + line);
}

TEST(LErr, FatalFileReportsTheResolvedPackPath)
{
    ErrorCapture capture;
    lErrSetMode(L3D_ERRMODE_SHOW);
    lfmTerm();
    lfmSetAppDirectory("/opt/game");
    const int pack = lfmRegistPack("");
    EXPECT_THROW(lErrFatalFile("[X::Load] ファイル \"%s\" が壊れています", pack, "model/a.l3d"), LExceptGame);
    EXPECT_EQ(ErrorCapture::boxes().back(), "Code:ZQ: [X::Load] ファイル \"/opt/game/model/a.l3d\" が壊れています");
    lfmTerm();
}

std::vector<std::u16string> frameworkBoxes;

int32_t RecordFrameworkBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t)
{
    frameworkBoxes.push_back(std::u16string(owner ? u"owned " : u"") + caption + u": " + body);
    return KOV_MSW_ANSWER_OK;
}

TEST(LErr, MessageBoxesGoThroughTheFrameworksMessageBox)
{
    ErrorCapture capture;
    lErrSetMessageBoxHook(nullptr);
    frameworkBoxes.clear();
    kovMswSetMessageBox(RecordFrameworkBox);
    int window = 0;
    kovMswMainWindow = &window;
    lErrSetMode(L3D_ERRMODE_SHOW | L3D_ERRMODE_DEFER);

    lErrWarning("[A::b] %s", "表示");
    kovMswShowKeptBoxes();

    kovMswMainWindow = nullptr;
    kovMswSetMessageBox(nullptr);
    EXPECT_EQ(frameworkBoxes, (std::vector<std::u16string>{u"owned Code:ZQ: [A::b] 表示", u"owned Code:ZQ: [A::b] 表示"}));
}

// A box waits for its answer: another thread's log line goes through while
// one is open, whether it was shown at once or deferred.
std::vector<bool> loggedDuringBox;
// Waited for once the box is closed: a line that waits for the box could
// never be waited for inside it.
std::vector<std::future<void>> lines;

void boxWhileAnotherThreadLogs(const char*, const char*)
{
    lines.push_back(std::async(std::launch::async, [] { lLog(0, "from another thread"); }));
    loggedDuringBox.push_back(lines.back().wait_for(std::chrono::seconds(5)) == std::future_status::ready);
}

TEST(LErr, BoxesAreShownWithTheModulesLockFree)
{
    ErrorCapture capture;
    lErrSetMessageBoxHook(boxWhileAnotherThreadLogs);
    lLogSetThreshold(0);
    loggedDuringBox.clear();
    lErrSetMode(L3D_ERRMODE_SHOW | L3D_ERRMODE_DEFER);
    lErrWarning("[A::b] shown");
    kovMswShowKeptBoxes();
    for (std::future<void>& line : lines)
        line.wait();
    lines.clear();
    EXPECT_EQ(loggedDuringBox, (std::vector<bool>{true, true}));
    EXPECT_EQ(capture.LogText(), "[Warn] [A::b] shown\r\nfrom another thread\r\nfrom another thread\r\n");
}

} // namespace
