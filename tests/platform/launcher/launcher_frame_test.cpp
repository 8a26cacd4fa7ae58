#include "launcher_fixture.h"
#include "tests/base/file_system_faults.h"
#include "tests/base/user_things.h"

#include "base/kov/kovtempfile.h"
#include "platform/launcher/config_guid.h"
#include "platform/msw/controls.h"
#include "platform/msw/main_window.h"
#include "platform/win/msw_result.h"

namespace launcher_test {
namespace {

using Strings = std::vector<std::string>;
using Texts = std::vector<std::u16string>;

TEST_F(Launcher, ShowFlagZeroStartsAtOnceWithTheDefaultsOfAFirstRun)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_FALSE(watching->everShown);
    EXPECT_EQ(iniText(), "[Config]\r\ndefault=1\r\nvideoGuid=" + guidText(system->adapters[0].identifier.DeviceIdentifier)
            + "\r\nvideoNo=0\r\nvideoColor=0\r\nvideoWidth=1024\r\nvideoHeight=768\r\nvideoCompress=0\r\n"
              "videoNoFlip=0\r\nvideoCompatible=0\r\n"
            + defaultInputKeys());
    EXPECT_EQ(video.flags, KOV_MSW_VIDEO_VALID);
    EXPECT_EQ(video.adapter, 0u);
    EXPECT_EQ(video.mode.colorKind, 0);
    EXPECT_EQ(video.mode.width, 1024u);
    // The keyboard plays type 0 on its default keys; no pad is in use.
    EXPECT_EQ(input.keyboardType, 0u);
    EXPECT_EQ(std::vector<uint32_t>(input.keyboardKeys, input.keyboardKeys + 4), (std::vector<uint32_t>{0x2C, 0x2D, 0x01, 0}));
    EXPECT_EQ(input.padFlags[0] | input.padFlags[1], 0u);
    // The summary goes to the log.
    const Texts summaries = reportsAt(KOV_REPORT_INFORMATION);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].rfind(u"Configuration Lists.\r\nTest Game 1.0\r\n-----\r\nPlatform\r\n", 0), 0u);
}

TEST_F(Launcher, SavedSettingsAreKeptAndOtherSectionsSurviveTheSave)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    writeIni("[debug]\r\nlevel=debug\r\n[config]\r\ndefault=1\r\nvideoGuid=" + guidText(system->adapters[0].identifier.DeviceIdentifier)
        + "\r\nvideoColor=2\r\nvideoWidth=800\r\nvideoHeight=600\r\nvideoNoFlip=1\r\nextra=kept\r\n");
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_EQ(video.flags, KOV_MSW_VIDEO_VALID | KOV_MSW_VIDEO_NO_FLIP);
    EXPECT_EQ(video.mode.colorKind, 2);
    EXPECT_EQ(video.mode.value, 1u);
    EXPECT_EQ(iniText(), "[debug]\r\nlevel=debug\r\n[config]\r\ndefault=1\r\nvideoGuid="
            + guidText(system->adapters[0].identifier.DeviceIdentifier)
            + "\r\nvideoColor=2\r\nvideoWidth=800\r\nvideoHeight=600\r\nvideoNoFlip=1\r\nextra=kept\r\nvideoNo=0\r\n"
              "videoCompress=0\r\nvideoCompatible=0\r\n"
            + defaultInputKeys());
    EXPECT_EQ(reportsAt(KOV_REPORT_WARNING), Texts{});
}

TEST_F(Launcher, CloseBoxCancelsAndWritesNothing)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    user().then([&] { return watching->everShown; }, "see the dialog shown").close(u"テストゲーム");
    EXPECT_EQ(run(), KOV_MSW_CLOSED);
    EXPECT_EQ(failures, Strings{});
    EXPECT_FALSE(std::filesystem::exists(std::string(iniPath.begin(), iniPath.end())));
    EXPECT_EQ(reportsAt(KOV_REPORT_INFORMATION), Texts{});
}

TEST_F(Launcher, CancelButtonCancelsAndStartButtonStarts)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    user().click(WC_BUTTON, u"キャンセル");
    EXPECT_EQ(run(), KOV_MSW_CLOSED);
    user().click(WC_BUTTON, u"ゲーム開始");
    EXPECT_EQ(run(), KOV_OK);
    EXPECT_EQ(failures, Strings{});
    EXPECT_TRUE(user().finished());
}

TEST_F(Launcher, WithoutVideoAndInputOnlyTheInformationTabRemains)
{
    desc.video = nullptr;
    desc.input = nullptr;
    user()
        .then(
            [] {
                const HWND tab = msw::findWindow(WC_TABCONTROL, nullptr);
                return tab && msw::snapshotControl(tab).items == Texts{u"情報"};
            },
            "see the one tab")
        .then(
            [] {
                const HWND edit = msw::findWindow(WC_EDIT, nullptr);
                if (!edit)
                    return false;
                const std::u16string text = msw::snapshotControl(edit).text;
                return text.rfind(u"Test Game 1.0\r\n-----\r\nPlatform\r\n  OS: ", 0) == 0
                    && text.find(u"Video Setting") == std::u16string::npos && text.ends_with(u"\r\n\r\n");
            },
            "see the header and the platform part")
        .click(WC_BUTTON, u"ゲーム開始");
    EXPECT_EQ(run(), KOV_OK);
    EXPECT_EQ(failures, Strings{});
    EXPECT_EQ(iniText(), "[Config]\r\ndefault=1\r\n");
}

TEST_F(Launcher, TabsFollowTheRecordsOfTheDesc)
{
    user()
        .then(
            [] {
                const HWND tab = msw::findWindow(WC_TABCONTROL, nullptr);
                return tab && msw::snapshotControl(tab).items == Texts{u"情報", u"ビデオ", u"コントローラ"};
            },
            "see three tabs")
        .choose(WC_TABCONTROL, nullptr, 0, 1)
        .then([] { return !msw::findWindow(WC_EDIT, nullptr) && msw::findWindow(WC_COMBOBOX, nullptr); },
            "see the video page instead of the information")
        .choose(WC_TABCONTROL, nullptr, 0, 0)
        .then([] { return msw::findWindow(WC_EDIT, nullptr) && !msw::findWindow(WC_COMBOBOX, nullptr); },
            "see the information again")
        .click(WC_BUTTON, u"キャンセル");
    EXPECT_EQ(run(), KOV_MSW_CLOSED);
    EXPECT_EQ(failures, Strings{});
}

TEST_F(Launcher, DefaultKeyCountsOnlyAsANonZeroNumber)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    const std::string saved = "videoGuid=" + guidText(system->adapters[0].identifier.DeviceIdentifier)
        + "\r\nvideoColor=2\r\nvideoWidth=640\r\nvideoHeight=480\r\n";
    struct Case {
        const char* line;
        bool counts;
    };
    const Case cases[] = {
        {"default=1\r\n", true}, {"default=-3\r\n", true}, {"default= 7 apples\r\n", true}, {"default=0\r\n", false},
        {"", false}, {"default=\r\n", false}, {"default=yes\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeIni(std::string("[Config]\r\n") + c.line + saved);
        video = {};
        EXPECT_EQ(run(0), KOV_OK);
        EXPECT_EQ(video.mode.colorKind, c.counts ? 2 : 0);
        EXPECT_EQ(video.mode.width, c.counts ? 640u : 1024u);
    }
}

TEST_F(Launcher, NobodyToAnswerStartsAtOnceWithAMessage)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    EXPECT_EQ(run(1), KOV_OK);
    EXPECT_FALSE(watching->everShown);
    EXPECT_EQ(reportsAt(KOV_REPORT_MESSAGE),
        Texts{u"Message: [kovMswConfigRun] 設定画面を表示できないため、保存された設定で開始します。"});
    EXPECT_NE(iniText().find("default=1"), std::string::npos);
}

// The session ended before the launcher ran, and a loop before it took the
// quit message: the launcher waits for nobody. Shown, it closes as a
// cancel; not shown, it starts as it would. Either way the quit message
// that ends the loops after it comes again.
TEST_F(Launcher, AfterTheSessionsEndTheLauncherWaitsForNobody)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    user();
    _kovMswWindowSessionEnd();
    MSG message{};
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    for (const auto& [show, result] : {std::pair{1, KOV_MSW_CLOSED}, std::pair{0, KOV_OK}}) {
        SCOPED_TRACE(show);
        EXPECT_EQ(run(show), result);
        EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
        EXPECT_EQ(message.wParam, static_cast<WPARAM>(KOV_MSW_SESSION_END_CODE));
    }
    EXPECT_EQ(failures, Strings{});
}

TEST_F(Launcher, WithoutWindowsNothingIsMade)
{
    msw::selectBackend(nullptr);
    EXPECT_EQ(run(0), KOV_MSW_NOT_MADE);
    EXPECT_FALSE(std::filesystem::exists(std::string(iniPath.begin(), iniPath.end())));
}

TEST_F(Launcher, DescBeyondItsRoomIsRefusedBeforeAnyWindow)
{
    KOVRA_MSW_INPUT_BUTTON many[17] = {};
    KOVRA_MSW_INPUT_TYPE five[5] = {};
    KOVRA_MSW_INPUT_TYPE wide[1] = {{u"多", many, 17}};
    struct Case {
        const char* name;
        KOVRA_MSW_CONFIG_DESC desc;
    };
    KOVRA_MSW_CONFIG_DESC base = desc;
    auto changed = [&](auto change) {
        KOVRA_MSW_CONFIG_DESC d = base;
        change(d);
        return d;
    };
    const Case cases[] = {
        {"five input types", changed([&](KOVRA_MSW_CONFIG_DESC& d) { d.inputTypes = five, d.inputTypeCount = 5; })},
        {"five pads", changed([](KOVRA_MSW_CONFIG_DESC& d) { d.padCount = 5; })},
        {"17 buttons", changed([&](KOVRA_MSW_CONFIG_DESC& d) { d.inputTypes = wide; })},
        {"types without a table", changed([](KOVRA_MSW_CONFIG_DESC& d) { d.inputTypes = nullptr; })},
        {"modes without a table", changed([](KOVRA_MSW_CONFIG_DESC& d) { d.modes = nullptr; })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kovMswConfigRun(&c.desc, 0), KOV_MSW_BAD_ARGUMENT) << c.name;
    EXPECT_EQ(kovMswConfigRun(nullptr, 0), KOV_MSW_BAD_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(std::string(iniPath.begin(), iniPath.end())));
}

// A save whose every temporary name is taken (this process's every name
// for the ini's temporary holds a folder) is one warning, the ini layer's
// that says so; the game still starts.
TEST_F(Launcher, ASaveWithEveryTemporaryNameTakenIsOneWarningThatSaysSo)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    for (int attempt = 0; attempt < KOV_TEMP_FILE_ATTEMPTS; ++attempt)
        std::filesystem::create_directory(kovTempFileName(std::string(iniPath.begin(), iniPath.end()), attempt));
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_EQ(reportsAt(KOV_REPORT_WARNING),
        Texts{u"Warning: [kovIni] \"" + iniPath + u"\" is left as it is: every temporary name beside \"" + iniPath
            + u"\" is taken"});
    EXPECT_EQ(video.flags, KOV_MSW_VIDEO_VALID);
}

// A save the ini layer refuses (the ini would grow past what any settings
// file holds) is one warning, the one that names the file and says why;
// the game still starts and the ini stays as it was.
TEST_F(Launcher, ARefusedSaveIsOneWarningThatSaysWhy)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    const std::string comment = "; " + std::string(KOV_INI_MAX_BYTES - 4, 'c') + "\r\n";
    writeIni(comment);
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_EQ(reportsAt(KOV_REPORT_WARNING),
        Texts{u"Warning: [kovIni] \"" + iniPath
            + u"\" would be larger than 1048576 bytes, more than any settings file holds; it is left as it is"});
    EXPECT_EQ(iniText(), comment);
    EXPECT_EQ(video.flags, KOV_MSW_VIDEO_VALID);
}

// A FIFO at the names the save goes through (the ini's temporary, and the
// temporary of the copy kept of an ini that is not UTF-8) neither stops the
// save nor makes it wait.
TEST_F(Launcher, AFifoAtTheSavesTemporaryNamesNeitherBlocksNorStopsTheSave)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    const std::string ini(iniPath.begin(), iniPath.end());
    for (const std::string& fifo : {ini + ".tmp", ini + ".bak.tmp"}) {
        SCOPED_TRACE(fifo);
        reports().clear();
        writeIni("[debug]\r\nname=\xE9\r\n");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        {
            kovtest::HangGuard guard;
            EXPECT_EQ(run(0), KOV_OK);
            EXPECT_FALSE(guard.fired());
        }
        EXPECT_EQ(reportsAt(KOV_REPORT_WARNING), Texts{});
        EXPECT_NE(iniText().find("[Config]\r\ndefault=1\r\n"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
        std::filesystem::remove(fifo);
    }
}

// A save the disk does not take (full, over the user's quota, or beyond
// the file-size limit, which fails rather than its signal ending the
// program in the middle of it) is one warning naming the ini and saying
// why; the ini stays as it was with no temporary beside it.
TEST_F(Launcher, ASaveTheDiskDoesNotTakeIsReportedNamingTheIniAndWhy)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    for (const kovtest::DiskRefusal& c : kovtest::diskRefusals(16)) {
        SCOPED_TRACE(c.name);
        writeIni("[debug]\r\nlevel=error\r\n");
        const std::u16string text = kovtest::inChildWith(c.faults, [&] {
            const KOVRA_RESULT result = run(0);
            const Texts warnings = reportsAt(KOV_REPORT_WARNING);
            return result == KOV_OK && warnings.size() == 1 ? warnings[0] : std::u16string(u"(not one warning)");
        });
        EXPECT_EQ(text, u"Warning: [kovMswConfigRun] 設定を保存できませんでした。 \"" + iniPath + u"\": " + c.why);
        EXPECT_EQ(iniText(), "[debug]\r\nlevel=error\r\n");
        const std::filesystem::path ini(std::string(iniPath.begin(), iniPath.end()));
        EXPECT_EQ(kovtest::namesIn(ini.parent_path()), std::vector<std::string>{ini.filename().string()});
    }
}

} // namespace
} // namespace launcher_test
