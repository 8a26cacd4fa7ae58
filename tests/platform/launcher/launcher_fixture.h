#pragma once

#include "base/kov/kovbase.h"
#include "base/kov/kovreport.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/launcher/config_guid.h"
#include "platform/launcher/config_ini.h"
#include "platform/launcher/kovmsw_config.h"
#include "platform/msw/backend.h"
#include "platform/msw/msw.h"
#include "platform/msw/synthetic_backend.h"
#include "platform/msw/synthetic_script.h"
#include "platform/win/msw_dll.h"
#include "tests/base/kov_test_support.h"
#include "tests/platform/msw/forwarding_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace launcher_test {

// The synthetic back end, watched: whether a top-level window ever showed.
class WatchingBackend final : public msw_test::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;

    bool everShown = false;

    void windowChanged(HWND window) override
    {
        everShown = everShown || IsWindowVisible(window);
        ForwardingBackend::windowChanged(window);
    }
};

// The game's display modes.
inline constexpr KOVRA_MSW_VIDEO_MODE kGameModes[14] = {
    {0, 1280, 960, 0}, {0, 1280, 1024, 0}, {0, 1024, 768, 0}, {0, 800, 600, 1}, {0, 640, 480, 1},
    {1, 1280, 960, 0}, {1, 1280, 1024, 0}, {1, 1024, 768, 0}, {1, 800, 600, 1}, {1, 640, 480, 1},
    {2, 1280, 960, 0}, {2, 1024, 768, 0}, {2, 800, 600, 1}, {2, 640, 480, 1},
};

struct Report {
    int32_t level;
    std::u16string text;
    bool operator==(const Report&) const = default;
};

// The launcher over the watched synthetic back end, with the fake graphics
// back end as kovMswD3D9, the ini file in a temporary directory and the
// reports collected.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.set("XDG_DATA_HOME", temp.path());
        kovBaseInit();
        reports().clear();
        kovReportSetSink([](int32_t level, const char16_t* text) { reports().push_back({level, text}); });
        msw::selectBackend(watching);
        _kovMswConfigInit();
        iniPath = _kovMswConfigIniPath();
    }

    void TearDown() override
    {
        script.reset();
        _kovMswConfigTerm();
        msw::selectBackend(nullptr);
        useGraphics(nullptr);
        kovReportSetSink(nullptr);
        kovBaseTerm();
    }

    // Installs the fake's adapters as kovMswD3D9 (null: no graphics).
    void useGraphics(std::shared_ptr<d3d9::FakeSystem> fake)
    {
        if (kovMswD3D9)
            kovMswD3D9->Release();
        kovMswD3D9 = fake ? d3d9::createFakeDirect3D(fake) : nullptr;
        system = std::move(fake);
    }
    void useAdapters(std::vector<d3d9::FakeAdapter> adapters)
    {
        auto fake = std::make_shared<d3d9::FakeSystem>();
        fake->adapters = std::move(adapters);
        useGraphics(fake);
    }

    // A user played by the test; created on first use, so a run without it
    // has nobody to answer.
    msw::SyntheticScript& user()
    {
        if (!script)
            script = std::make_unique<msw::SyntheticScript>(
                synthetic, [this](const std::string& reason) { failures.push_back(reason); });
        return *script;
    }

    KOVRA_RESULT run(int32_t show = 1) { return kovMswConfigRun(&desc, show); }

    std::string iniText() const
    {
        const kovtest::Bytes bytes = kovtest::readFile(std::string(iniPath.begin(), iniPath.end()));
        return std::string(bytes.begin(), bytes.end());
    }
    void writeIni(const std::string& text) const
    {
        kovtest::writeFile(std::string(iniPath.begin(), iniPath.end()), kovtest::Bytes(text.begin(), text.end()));
    }

    // The controller keys a start saves for the desc's defaults: the
    // keyboard on type 0's default keys, both pads out of use.
    static std::string defaultInputKeys()
    {
        return "inputKeyType=0\r\ninputKey0=44\r\ninputKey1=45\r\ninputKey2=1\r\ninputKey3=0\r\ninputKey4=0\r\n"
               "inputKey5=0\r\ninputKey6=0\r\ninputKey7=0\r\ninputKey8=0\r\ninputKey9=0\r\ninputKey10=0\r\n"
               "inputKey11=0\r\ninputKey12=0\r\ninputKey13=0\r\ninputKey14=0\r\ninputKey15=0\r\n"
               "inputPad0Instance=\r\ninputPad1Instance=\r\n";
    }

    static std::vector<Report>& reports()
    {
        static std::vector<Report> list;
        return list;
    }
    // The reports of a level.
    static std::vector<std::u16string> reportsAt(int32_t level)
    {
        std::vector<std::u16string> texts;
        for (const Report& report : reports()) {
            if (report.level == level)
                texts.push_back(report.text);
        }
        return texts;
    }

    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    std::shared_ptr<msw::SyntheticBackend> synthetic = std::make_shared<msw::SyntheticBackend>();
    std::shared_ptr<WatchingBackend> watching = std::make_shared<WatchingBackend>(synthetic);
    std::unique_ptr<msw::SyntheticScript> script;
    std::vector<std::string> failures;
    std::shared_ptr<d3d9::FakeSystem> system;
    std::u16string iniPath;

    KOVRA_MSW_VIDEO_SETTING video{};
    KOVRA_MSW_INPUT_SETTING input{};
    KOVRA_MSW_INPUT_BUTTON buttons[3] = {{u"決定", 0, 0x2C}, {u"取消", 0, 0x2D}, {u"一時停止", 1, 0x01}};
    KOVRA_MSW_INPUT_TYPE types[1] = {{u"標準", buttons, 3}};
    KOVRA_MSW_CONFIG_DESC desc{105, u"テストゲーム", u"Test Game 1.0\r\n", &video, kGameModes, 14, 1024, &input, types, 1, 2};
};

// A device identifier as the settings file writes it.
inline std::string guidText(const GUID& guid)
{
    const std::u16string text = _kovMswConfigGuidText(guid);
    return std::string(text.begin(), text.end());
}

} // namespace launcher_test
