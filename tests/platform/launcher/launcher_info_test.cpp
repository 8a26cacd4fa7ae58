/*
 * Tests what the launcher reports about the platform and the video choice. It checks the video
 * part of the single information summary a start logs, across several adapters and ini files. It
 * checks the information page's text as the user changes the video tab. It checks the platform
 * part formatted from facts the test fills in. The OS name and version numbers are derived from
 * os-release text, a kernel release and a machine name, while the live facts are checked only for
 * consistency with each other.
 */
#include "launcher_fixture.h"

#include "base/kov/kovcpu.h"
#include "platform/launcher/config_guid.h"
#include "platform/launcher/config_platform.h"
#include "platform/msw/controls.h"
#include "platform/win/msw_result.h"

namespace launcher_test {
namespace {

using Texts = std::vector<std::u16string>;

// The video part of the summary a start logs.
std::u16string loggedVideoPart(const Texts& summaries)
{
    // Any count other than one is returned as a text naming the count, so a wrong number of
    // summaries shows in the failure message instead of a substring.
    if (summaries.size() != 1)
        return u"(" + std::u16string(1, static_cast<char16_t>(u'0' + summaries.size())) + u" summaries)";
    // The part runs from its heading to the end of the summary, so anything logged after the video
    // part would be compared too.
    const size_t at = summaries[0].find(u"-----\r\nVideo Setting\r\n");
    return at == std::u16string::npos ? u"(none)" : summaries[0].substr(at);
}

// Each case clears earlier reports, installs its own adapters and ini, and starts once; the
// expected text names the adapter with its version, the colour mode, resolution, compression, flip
// and compatibility choices, and whether each shader is available.
TEST_F(Launcher, VideoPartTellsTheChoiceAndTheAdaptersAbilities)
{
    d3d9::FakeAdapter plain = d3d9::FakeAdapter::typical("Plain Card");
    // This card's pixel shader version and stream count are set below the typical adapter's; the
    // second case expects both shaders to read as not available on it.
    plain.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    plain.caps.MaxStreams = 8;
    // The ini picks an adapter by this GUID text, so building it from the card's DeviceIdentifier
    // makes the saved choice match the plain card.
    const std::u16string guid = _kovMswConfigGuidText(plain.identifier.DeviceIdentifier);
    struct Case {
        const char* name;
        std::vector<d3d9::FakeAdapter> adapters;
        std::string ini;
        std::u16string part;
    };
    const Case cases[] = {
        {"full screen on a capable card", {d3d9::FakeAdapter::typical()}, "",
            u"-----\r\nVideo Setting\r\n  Adaptor: Fake Adapter(6.1.2.3)\r\n  Color: 32(Fullscreen)\r\n"
            u"  Res: 1024 x 768\r\n  Compress: No(Available)\r\n  NoFlip: No\r\n  Vshader: Available\r\n"
            u"  Pshader: Available\r\n  Compatible: No\r\n\r\n"},
        {"a window on a plain card", {plain},
            "[Config]\r\ndefault=1\r\nvideoGuid=" + std::string(guid.begin(), guid.end())
                + "\r\nvideoColor=2\r\nvideoWidth=800\r\nvideoHeight=600\r\nvideoCompress=1\r\nvideoCompatible=1\r\n",
            u"-----\r\nVideo Setting\r\n  Adaptor: Plain Card(6.1.2.3)\r\n  Color: 0(Windowed)\r\n"
            u"  Res: 800 x 600\r\n  Compress: Yes(Available)\r\n  NoFlip: No\r\n  Vshader: Not available\r\n"
            u"  Pshader: Not available\r\n  Compatible: Yes\r\n\r\n"},
        {"no qualifying card", {[] {
             // The typical adapter with its device capabilities cleared qualifies for nothing, so
             // the part says no valid graphics chip was found instead of listing any settings.
             d3d9::FakeAdapter old = d3d9::FakeAdapter::typical();
             old.caps.DevCaps = 0;
             return old;
         }()},
            "", u"-----\r\nVideo Setting\r\n  有効なグラフィックチップが見つかりません。\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so loggedVideoPart sees only this run's summary and its size check
        // stays at one.
        reports().clear();
        useAdapters(c.adapters);
        writeIni(c.ini);
        EXPECT_EQ(run(0), KOV_OK);
        EXPECT_EQ(loggedVideoPart(reportsAt(KOV_REPORT_INFORMATION)), c.part);
    }

    reports().clear();
    // With no Direct3D9 at all the part reports that Direct3D9 was not found, which differs from
    // the message for an unqualified card.
    useGraphics(nullptr);
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_EQ(loggedVideoPart(reportsAt(KOV_REPORT_INFORMATION)),
        u"-----\r\nVideo Setting\r\n  Direct3D9が見つかりません。\r\n\r\n");
}

// The information page is reread after the video tab changes: the default mode shows 1024 x 768
// first; after picking the third entry of the second combo box and ticking no-flip, going back to
// tab 0 shows 640 x 480 and NoFlip: Yes.
TEST_F(Launcher, InformationPageShowsTheSettingsAsCurrentlyChosen)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    // Reads the first edit control on screen and is false while there is none, so the check cannot
    // match text from a page that is not shown.
    auto informationHas = [](const char16_t* line) {
        const HWND edit = msw::findWindow(WC_EDIT, nullptr);
        return edit && msw::snapshotControl(edit).text.find(line) != std::u16string::npos;
    };
    user()
        .then([&] { return informationHas(u"  Res: 1024 x 768\r\n"); }, "see the default mode")
        .choose(WC_TABCONTROL, nullptr, 0, 1)
        .choose(WC_COMBOBOX, nullptr, 1, 2)
        .click(WC_BUTTON, u"フリップを行わない")
        .choose(WC_TABCONTROL, nullptr, 0, 0)
        .then([&] { return informationHas(u"  Res: 640 x 480\r\n  Compress: No(Available)\r\n  NoFlip: Yes\r\n"); },
            "see the chosen mode and option")
        .click(WC_BUTTON, u"キャンセル");
    EXPECT_EQ(run(), KOV_MSW_CLOSED);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Each fact gets its own line; RawVer joins the four version numbers, the bracketed version text
// and four zero fields with slashes, and the four feature words print in lower-case hex without a
// prefix.
TEST(LauncherPlatform, PlatformPartKeepsItsLayout)
{
    KOVRA_MSW_PLATFORM_FACTS facts{};
    facts.os = u"Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64, 64bit";
    facts.versionNumbers = {6, 1, 0, 18};
    facts.versionText = u"#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1";
    facts.memoryFree = 5000000000ull;
    facts.memoryTotal = 17000000000ull;
    const char16_t vendor[] = u"GenuineIntel";
    // Exactly the twelve vendor characters are copied, without a terminator.
    std::copy(vendor, vendor + 12, facts.vendor.begin());
    facts.features = {0x906ea, 0x100800, 0xbfebfbff, 0x7ffafbff};
    facts.processorCount = 8;
    facts.sse2 = true;
    EXPECT_EQ(_kovMswConfigPlatformInfo(facts),
        u"-----\r\nPlatform\r\n  OS: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64, 64bit\r\n"
        u"  RawVer: 6/1/0/18/[#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1]/0/0/0/0\r\n"
        u"  Memory: Free 5000000000, Total 17000000000\r\n"
        u"  Processor: Vendor(GenuineIntel) Features(906ea/100800/bfebfbff/7ffafbff)\r\n"
        u"  Processor Count: 8\r\n  Processor Features: SSE2\r\n\r\n");
    // Without SSE2 the features line keeps its label with nothing after it.
    facts.sse2 = false;
    EXPECT_NE(_kovMswConfigPlatformInfo(facts).find(u"  Processor Features: \r\n\r\n"), std::u16string::npos);
}

TEST(LauncherPlatform, OsNameAndVersionNumbersFromTheSystemsTexts)
{
    const std::string debian = "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n";
    struct Case {
        std::string osRelease;
        std::string machine;
        std::u16string name;
    };
    // The cases show the rules: PRETTY_NAME wins over NAME, double or single quotes are stripped
    // and an escaped quote is kept, an empty os-release falls back to "Linux", and the machine
    // name becomes 64bit, 32bit, IA64 or unknown-arch.
    const Case cases[] = {
        {debian, "x86_64", u"Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64, 64bit"},
        {"NAME=Plain\n", "i686", u"Plain 6.1.0-18-amd64, 32bit"},
        {"NAME='Quoted \\'one\\''\n", "ia64", u"Quoted 'one' 6.1.0-18-amd64, IA64"},
        {"", "aarch64", u"Linux 6.1.0-18-amd64, unknown-arch"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_kovMswConfigOsName(c.osRelease, "6.1.0-18-amd64", c.machine), c.name);
    // A 300-character pretty name yields a name cut to 255 units.
    EXPECT_EQ(_kovMswConfigOsName("PRETTY_NAME=\"" + std::string(300, 'x') + "\"", "6.1", "x86_64").size(), 255u);

    // The version numbers are the leading numeric fields, split at dots and the dash, up to four;
    // fields that are missing are zero, and a release with no number gives all zeros.
    EXPECT_EQ(_kovMswConfigVersionNumbers("6.1.0-18-amd64"), (std::array<uint32_t, 4>{6, 1, 0, 18}));
    EXPECT_EQ(_kovMswConfigVersionNumbers("5.15"), (std::array<uint32_t, 4>{5, 15, 0, 0}));
    EXPECT_EQ(_kovMswConfigVersionNumbers("rc"), (std::array<uint32_t, 4>{}));

    // The live facts are checked only against each other and the CPU count, since their values
    // depend on the machine.
    const KOVRA_MSW_PLATFORM_FACTS facts = _kovMswConfigPlatformFacts();
    EXPECT_EQ(facts.processorCount, kovCpuCount());
    EXPECT_NE(facts.os.find(u", "), std::u16string::npos);
    EXPECT_GE(facts.memoryTotal, facts.memoryFree);
}

} // namespace
} // namespace launcher_test
