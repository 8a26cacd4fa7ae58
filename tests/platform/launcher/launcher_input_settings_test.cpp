/*
 * Tests how the launcher reads, checks, reports and enumerates controller settings, all run on the
 * ControllerLauncher fixture over the fake input driver. Most tests write an ini, queue the
 * scripted user's answers to message boxes, call run(0), and then compare the input setting, the
 * saved ini text, the boxes shown and the information report. The last fixture calls the device
 * enumeration callback directly on a config, so pad counts, thresholds and device lookups can be
 * checked without the dialog.
 */
#include "launcher_input_fixture.h"

#include "platform/launcher/config_input_devices.h"
#include "platform/launcher/config_input_text.h"
#include "platform/win/msw_result.h"

#include <climits>

namespace launcher_test {
namespace {

using Strings = std::vector<std::string>;
using Texts = std::vector<std::u16string>;
using Codes = std::vector<uint32_t>;

// The box text expected for every row whose saved pad cannot be used.
constexpr char16_t kMissingPad[] = u"前回使用したコントローラが見つかりませんでした。";

// Returns the texts of every box the script showed, in order, and checks that each one has this
// caption, no owner window and only the information icon style.
Texts boxTexts(const msw::SyntheticScript& script)
{
    Texts texts;
    for (const msw::SyntheticScript::ShownBox& box : script.boxes()) {
        EXPECT_EQ(box.caption, u"Controller setting");
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.style, MB_ICONINFORMATION);
        texts.push_back(box.text);
    }
    return texts;
}

// Setting padFlags[1] and keyboardKeys[12] before the run shows that a first run overwrites both:
// keys become type 0's eight defaults plus zeros, and all flags are cleared. The ini holds the
// keys in decimal, for example 0xCB as 203.
TEST_F(ControllerLauncher, FirstRunTakesTheDefaultsAndSavesEmptyInstances)
{
    addPad();
    input.padFlags[1] = 1;
    input.keyboardKeys[12] = 7;
    user();
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_EQ(input.keyboardType, 0u);
    EXPECT_EQ(keys(), fullKeys);
    EXPECT_EQ(input.padFlags[0] | input.padFlags[1], 0u);
    EXPECT_EQ(iniText(),
        "[Config]\r\ndefault=1\r\ninputKeyType=0\r\ninputKey0=203\r\ninputKey1=200\r\ninputKey2=44\r\ninputKey3=45\r\n"
        "inputKey4=46\r\ninputKey5=47\r\ninputKey6=1\r\ninputKey7=57\r\ninputKey8=0\r\ninputKey9=0\r\ninputKey10=0\r\n"
        "inputKey11=0\r\ninputKey12=0\r\ninputKey13=0\r\ninputKey14=0\r\ninputKey15=0\r\ninputPad0Instance=\r\n"
        "inputPad1Instance=\r\n");
    EXPECT_EQ(boxTexts(user()), Texts{});
}

TEST_F(ControllerLauncher, SavedKeysAreReadForTheLoadedTypesButtonsOnly)
{
    struct Case {
        const char* name;
        std::string keys;
        uint32_t type;
        Codes expected;
    };
    // Each row replaces the whole ini. The negative row shows that 255 is still accepted while -5
    // falls back to the default, and that inputKey8 is dropped because type 0 has only eight
    // buttons.
    const Case cases[] = {
        // Type 1 has three buttons: the keys after them stay type 0's.
        {"a shorter type", "inputKeyType=1\r\ninputKey0=30\r\ninputKey1=31\r\ninputKey2=32\r\ninputKey3=99\r\n", 1,
            sixteen({30, 31, 32, 0x2D, 0x2E, 0x2F, 0x01, 0x39})},
        // Beyond the key codes, not a number, missing: the default key.
        {"bad values", "inputKeyType=1\r\ninputKey0=300\r\ninputKey1=abc\r\n", 1,
            sixteen({0x1C, 0x0E, 0x19, 0x2D, 0x2E, 0x2F, 0x01, 0x39})},
        {"a negative value", "inputKeyType=0\r\ninputKey0=-5\r\ninputKey7=255\r\ninputKey8=77\r\n", 0,
            sixteen({0xCB, 0xC8, 0x2C, 0x2D, 0x2E, 0x2F, 0x01, 255})},
        {"a type that does not exist", "inputKeyType=2\r\ninputKey0=30\r\n", 0, fullKeys},
        {"no type", "inputKey0=30\r\n", 0, fullKeys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni("[Config]\r\ndefault=1\r\n" + c.keys);
        EXPECT_EQ(run(0), KOV_OK);
        EXPECT_EQ(input.keyboardType, c.type);
        EXPECT_EQ(keys(), c.expected);
    }
}

TEST_F(ControllerLauncher, SavedPadsLoadWithTheirCodesAndFlags)
{
    const dinput8::FakePad& first = addPad();
    // This second attached pad is named by neither slot, so loading matches by instance and not by
    // the order of attachment.
    addPad();
    writeIni("[Config]\r\ndefault=1\r\ninputPad0Instance=" + guidOf(first)
        + "\r\ninputPad0Type=0\r\ninputPad0Button0=1\r\ninputPad0Button0Flag=1\r\ninputPad0Button1=61\r\n"
          "inputPad0Button1Flag=1\r\ninputPad0Button2=-1\r\ninputPad0Button3=60\r\ninputPad0Button3Flag=5\r\n"
          "inputPad0Button4=29\r\ninputPad0Button4Flag=x\r\ninputPad0Button8=30\r\n"
          // The second pad names the same device.
          "inputPad1Instance="
        + guidOf(first) + "\r\ninputPad1Type=1\r\ninputPad1Button2=13\r\n");
    user();
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_EQ(boxTexts(user()), Texts{});
    EXPECT_EQ(input.padFlags[0], 1u);
    EXPECT_EQ(input.padInstances[0], first.info.instance);
    EXPECT_EQ(input.padTypes[0], 0u);
    // 61 and -1 read as no code, and their flags are not read; button 8 is
    // beyond the type's buttons.
    EXPECT_EQ(codes(0), sixteen({1, 0, 0, 60, 29}));
    // Flags follow their codes: button 3's flag 5 is kept, and button 4's flag "x" reads as 0.
    EXPECT_EQ(analog(0), sixteen({1, 0, 0, 5, 0}));
    // The same instance in both slots is accepted; the second slot is not dropped as a duplicate.
    EXPECT_EQ(input.padFlags[1], 1u);
    EXPECT_EQ(input.padInstances[1], first.info.instance);
    EXPECT_EQ(input.padTypes[1], 1u);
    EXPECT_EQ(codes(1), sixteen({0, 0, 13}));

    // Both are saved as loaded, with all 16 codes and flags.
    const std::string text = iniText();
    const std::string guid = guidOf(first);
    // Each line must appear whole between CRLFs. Button1=0 shows that 61 is saved as no code, and
    // Button8=0 shows that codes beyond the type's buttons are still written.
    for (const std::string& line : {"inputPad0Instance=" + guid, std::string("inputPad0Type=0"),
             std::string("inputPad0Button1=0"), std::string("inputPad0Button1Flag=0"), std::string("inputPad0Button3Flag=5"),
             std::string("inputPad0Button8=0"), std::string("inputPad0Button15Flag=0"), "inputPad1Instance=" + guid,
             std::string("inputPad1Type=1"), std::string("inputPad1Button2=13"), std::string("inputPad1Button15=0")})
        EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << line;
}

// A row that expects a box queues one IDOK for it. "both missing" expects one box, so several
// unusable pads give a single message, and an empty instance gives none.
TEST_F(ControllerLauncher, PadsThatCannotBeUsedGoOutOfUseWithOneMessage)
{
    const dinput8::FakePad& attached = addPad();
    struct Case {
        const char* name;
        std::string pads;
        Texts boxes;
    };
    const Case cases[] = {
        {"one missing", "inputPad0Instance=5_0_0_0\r\ninputPad0Type=0\r\n", {kMissingPad}},
        {"both missing", "inputPad0Instance=5_0_0_0\r\ninputPad0Type=0\r\ninputPad1Instance=6\r\ninputPad1Type=0\r\n",
            {kMissingPad}},
        {"a type that no longer exists", "inputPad0Instance=" + guidOf(attached) + "\r\ninputPad0Type=2\r\n",
            {kMissingPad}},
        {"no type", "inputPad1Instance=" + guidOf(attached) + "\r\n", {kMissingPad}},
        {"not in use", "inputPad0Instance=\r\ninputPad0Type=0\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's boxes and steps so boxTexts sees only this row's.
        script.reset();
        user();
        for (size_t n = 0; n < c.boxes.size(); ++n)
            user().answer(IDOK);
        writeIni("[Config]\r\ndefault=1\r\n" + c.pads);
        EXPECT_EQ(run(0), KOV_OK);
        EXPECT_EQ(boxTexts(user()), c.boxes);
        EXPECT_EQ(input.padFlags[0] | input.padFlags[1], 0u);
        // Every unusable pad is saved with an empty instance.
        EXPECT_NE(iniText().find("\r\ninputPad0Instance=\r\n"), std::string::npos);
        EXPECT_NE(iniText().find("\r\ninputPad1Instance=\r\n"), std::string::npos);
    }
    // failures gathers across all rows and is checked once at the end.
    EXPECT_EQ(failures, Strings{});
}

TEST_F(ControllerLauncher, WithoutDirectInputAMessageAndTheDefaults)
{
    const dinput8::FakePad& pad = addPad();
    // Releases the DirectInput interface, so kovMswDInput8 is null for the run; the saved keyboard
    // type 1 and pad are then ignored.
    useInput(false);
    writeIni("[Config]\r\ndefault=1\r\ninputKeyType=1\r\ninputPad0Instance=" + guidOf(pad) + "\r\ninputPad0Type=0\r\n");
    user().answer(IDOK);
    EXPECT_EQ(run(0), KOV_OK);
    EXPECT_EQ(boxTexts(user()),
        Texts{u"使用可能なDirectInput8が見つかりません。\r\n最新のDirectXをインストールしてください。"});
    EXPECT_EQ(input.keyboardType, 0u);
    EXPECT_EQ(keys(), fullKeys);
    EXPECT_EQ(input.padFlags[0], 0u);
    // Without a keyboard device no key has a name.
    const Texts summaries = reportsAt(KOV_REPORT_INFORMATION);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_NE(summaries[0].find(u"  Keyboard: \r\n    Type: 標準\r\n    左右: unknown\r\n"), std::u16string::npos);
}

// Keyboard type 1 keys 28, 86 and 203 are named through the keyboard device, and 86 has no name.
// Pad code 2 with flag 1 shows as analog, and code 16 is view 4 (13 is view 1). Code 60 with flag
// 2 shows no mark. Slot 2 has no instance, so it is Invalid.
TEST_F(ControllerLauncher, ControllerPartOfTheInformation)
{
    const dinput8::FakePad& pad = addPad();
    writeIni("[Config]\r\ndefault=1\r\ninputKeyType=1\r\ninputKey0=28\r\ninputKey1=86\r\ninputKey2=203\r\n"
             "inputPad0Instance="
        + guidOf(pad)
        + "\r\ninputPad0Type=1\r\ninputPad0Button0=2\r\ninputPad0Button0Flag=1\r\ninputPad0Button1=16\r\n"
          "inputPad0Button2=60\r\ninputPad0Button2Flag=2\r\n");
    EXPECT_EQ(run(0), KOV_OK);
    const Texts summaries = reportsAt(KOV_REPORT_INFORMATION);
    ASSERT_EQ(summaries.size(), 1u);
    const size_t at = summaries[0].find(u"-----\r\nController Setting\r\n");
    ASSERT_NE(at, std::u16string::npos);
    EXPECT_EQ(summaries[0].substr(at),
        u"-----\r\nController Setting\r\n  Keyboard: \r\n    Type: 簡易\r\n    決定: Return\r\n    取消: unknown\r\n"
        u"    メニュー: Left\r\n  Controller1: \r\n    Type: 簡易\r\n    Device: pad0\r\n    決定: 方向2(アナログ)\r\n"
        u"    取消: 視点4\r\n    メニュー: ボタン32\r\n  Controller2: \r\n    Invalid.\r\n\r\n");
}

// Codes 1-12 are directions, 13-28 view buttons (28 - 12 = 16), and 29-60 buttons (60 - 28 = 32).
// Zero and anything above 60 show as none in both styles.
TEST(LauncherPadLabels, BothStylesOfEveryKindOfCode)
{
    struct Case {
        KOVRA_PAD_CODE code;
        std::u16string list;
        std::u16string capture;
    };
    const Case cases[] = {
        {0, u"なし", u"なし"},
        {1, u"方向1", u"方向ボタン1"},
        {12, u"方向12", u"方向ボタン12"},
        {13, u"視点1", u"視点ボタン1"},
        {28, u"視点16", u"視点ボタン16"},
        {29, u"ボタン1", u"ボタン1"},
        {60, u"ボタン32", u"ボタン32"},
        {61, u"なし", u"なし"},
        {0xFFFFFFFF, u"なし", u"なし"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_inputPadCodeLabel(c.code, KovMswPadLabel::List), c.list) << c.code;
        EXPECT_EQ(_inputPadCodeLabel(c.code, KovMswPadLabel::Capture), c.capture) << c.code;
    }
}

// The pad list of a dialog, made over the fake driver.
class LauncherPadList : public ControllerLauncher {
protected:
    // Points the config at the fixture's desc and sets a non-null window taken from the config's
    // own address, then enumerates attached game controllers into config.pads through
    // _inputEnumDevice.
    void list()
    {
        config.desc = &desc;
        config.window = reinterpret_cast<HWND>(&config);
        ASSERT_EQ(kovMswDInput8->EnumDevices(DI8DEVCLASS_GAMECTRL, _inputEnumDevice, &config, DIEDFL_ATTACHEDONLY),
            DI_OK);
    }
    // Releases the devices held in config before the base tear-down releases kovMswDInput8.
    void TearDown() override
    {
        _inputRelease(config);
        ControllerLauncher::TearDown();
    }

    KOVRA_MSW_CONFIG config{};
};

TEST_F(LauncherPadList, EachPadCountsTheCodesItHas)
{
    addPad(2, 1, 10);
    addPad(6, 4, 40);
    // A pad that fails to open is left out, so three pads are listed and pads[2] is wide.
    addPad().opens = false;
    dinput8::FakePad& wide = addPad(1, 0, 0);
    wide.ranges[0] = {true, INT32_MIN, INT32_MAX};
    list();
    ASSERT_EQ(config.pads.size(), 3u);

    const KOVRA_MSW_CONFIG_PAD& small = *config.pads[0];
    EXPECT_EQ(std::u16string(small.instance.tszProductName), u"pad0");
    // Each axis gives two codes and each hat four, so 2 axes, 1 hat and 10 buttons give 4 + 4 +
    // 10.
    EXPECT_EQ(small.inputCount, 4u + 4u + 10u);
    EXPECT_EQ(small.axisCount, 4u);
    EXPECT_EQ(small.hatCount, 4u);
    EXPECT_EQ(small.buttonCount, 10u);
    EXPECT_TRUE(small.axisPresent[3] && !small.axisPresent[4]);
    EXPECT_TRUE(small.hatPresent[3] && !small.hatPresent[4]);
    EXPECT_TRUE(small.buttonPresent[9] && !small.buttonPresent[10]);
    // Thresholds lie a quarter of the range inside each end: 65535 / 4 = 16383, so low is 0 +
    // 16383 and high is 65535 - 16383 = 49152. Thresholds are kept two per axis, so index 5
    // belongs to Z.
    EXPECT_EQ(small.lowThresholds[0], 16383);
    EXPECT_EQ(small.highThresholds[1], 49152);
    EXPECT_EQ(small.lowThresholds[5], 0) << "no Z axis, no range";

    const KOVRA_MSW_CONFIG_PAD& large = *config.pads[1];
    // 6 axes give 12 codes and 4 hats give 16; the 40 buttons are counted as 32.
    EXPECT_EQ(large.inputCount, 12u + 16u + 32u);
    EXPECT_EQ(std::u16string(large.instance.tszProductName), u"pad1");

    // The width of a full 32-bit range does not fit 32 bits.
    const KOVRA_MSW_CONFIG_PAD& full = *config.pads[2];
    EXPECT_EQ(full.inputCount, 2u);
    // The width 4294967295 is taken in more than 32 bits, and a quarter of it is 1073741823. So
    // low is INT32_MIN + 1073741823 = -1073741825, and high is INT32_MAX - 1073741823 =
    // 1073741824.
    EXPECT_EQ(full.lowThresholds[0], -1073741825);
    EXPECT_EQ(full.highThresholds[1], 1073741824);

    // Devices are found by instance GUID, and a zero GUID matches none here.
    EXPECT_EQ(_inputFindDevice(config, wide.info.instance), &full);
    EXPECT_EQ(_inputFindDevice(config, GUID{}), nullptr);
    input.padFlags[1] = 1;
    input.padInstances[1] = wide.info.instance;
    // A slot finds its device only while its flag is 1; flag 2 gives null even with the same
    // instance.
    EXPECT_EQ(_inputFindPadDevice(1, input, config), &full);
    input.padFlags[1] = 2;
    EXPECT_EQ(_inputFindPadDevice(1, input, config), nullptr);
}

} // namespace
} // namespace launcher_test
