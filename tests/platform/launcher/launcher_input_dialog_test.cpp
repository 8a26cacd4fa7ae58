/*
 * Drives the launcher's controller setup and its capture sub-dialog through a scripted user. The
 * test changes fake keyboard and pad states between ticks of the capture's polling. A run's result
 * is checked in three places: the input settings passed on at start, the ini text and the logged
 * summary. Steps queued with user() run in order inside the dialogs' loops. runToStart ends each
 * script with the start button, so every expectation after it sees the saved outcome.
 */
#include "launcher_input_fixture.h"

#include "platform/launcher/config_dialog.h"
#include "platform/msw/main_window.h"
#include "platform/win/msw_result.h"

namespace launcher_test {
namespace {

using Strings = std::vector<std::string>;
using Texts = std::vector<std::u16string>;
using Codes = std::vector<uint32_t>;

// Pads 0 and 1 of the ini: pad 0 on the first fake pad with type 0's
// buttons on codes 1-8, nothing else saved.
class ControllerDialog : public ControllerLauncher {
protected:
    void savePad0(const dinput8::FakePad& pad, uint32_t type = 0)
    {
        // The pad is named by its instance GUID, and button n gets code n+1, so expected lists
        // such as {1, 2, 7, 4, 5, 6, 3, 8} read as swaps from 1 to 8.
        std::string text = "[Config]\r\ndefault=1\r\ninputPad0Instance=" + guidOf(pad) + "\r\ninputPad0Type="
            + std::to_string(type) + "\r\n";
        for (uint32_t n = 0; n < 8; ++n)
            text += "inputPad0Button" + std::to_string(n) + "=" + std::to_string(n + 1) + "\r\n";
        writeIni(text);
    }

    // Runs the dialog the scripted user ends with "ゲーム開始".
    void runToStart()
    {
        // The start click is queued after everything the test queued; KOV_OK means the launcher
        // started the game instead of being closed, and finished() means no scripted step was left
        // over.
        user().click(WC_BUTTON, u"ゲーム開始");
        EXPECT_EQ(run(), KOV_OK);
        EXPECT_EQ(failures, Strings{});
        EXPECT_TRUE(user().finished());
    }
};

TEST_F(ControllerDialog, AKeyHeldBeforeTheCaptureIsTakenOnlyWhenPressedAgain)
{
    openSetup(0);
    user().then([] { return editText(2) == u"Z"; }, "see button 2's key").click(WC_BUTTON, u"攻撃*");
    seeEdit(u"Z");
    // The capture must see a key go up before a press of it counts, so two ticks with Q held leave
    // Z in place.
    step([&] { driver->keys[0x10] = 0x80; }); // Q held from before
    tick();
    tick();
    seeEdit(u"Z");
    step([&] { driver->keys[0x10] = 0; });
    tick();
    step([&] { driver->keys[0x10] = 0x80; });
    tick();
    seeEdit(u"Q");
    // Two keys going down at once: the higher code.
    step([&] { driver->keys[0x10] = 0, driver->keys[0x11] = 0x80, driver->keys[0x1E] = 0x80; });
    tick();
    // Of W and A going down together, A is taken because its scan code 0x1E is above W's 0x11.
    seeEdit(u"A");
    user().click(WC_BUTTON, u"OK").then([] { return editText(2) == u"A"; }, "see the new key").click(WC_BUTTON, u"OK");
    runToStart();
    // Only button 2's key changed, from Z (0x2C) to A; the other seven are the defaults.
    EXPECT_EQ(keys(), sixteen({0xCB, 0xC8, 0x1E, 0x2D, 0x2E, 0x2F, 0x01, 0x39}));
}

TEST_F(ControllerDialog, TakingAnotherButtonsKeySwapsTheTwo)
{
    openSetup(0);
    user().click(WC_BUTTON, u"攻撃*");
    tick();
    // V is already button 5's key, so taking it gives button 2 V and button 5 Z, as both the keys
    // and the ini's decimal values 47 and 44 show.
    step([&] { driver->keys[0x2F] = 0x80; }); // button 5's key
    tick();
    seeEdit(u"V");
    user().click(WC_BUTTON, u"OK").click(WC_BUTTON, u"OK");
    runToStart();
    EXPECT_EQ(keys(), sixteen({0xCB, 0xC8, 0x2F, 0x2D, 0x2E, 0x2C, 0x01, 0x39}));
    EXPECT_NE(iniText().find("inputKey2=47\r\ninputKey3=45\r\ninputKey4=46\r\ninputKey5=44\r\n"), std::string::npos);
}

TEST_F(ControllerDialog, CancelDropsTheWorkingCopy)
{
    openSetup(0);
    user().click(WC_BUTTON, u"攻撃*");
    tick();
    step([&] { driver->keys[0x2F] = 0x80; });
    tick();
    // The capture is confirmed but the setup is cancelled, so its working copy with V is dropped.
    user().click(WC_BUTTON, u"OK").click(WC_BUTTON, u"キャンセル");
    // A second assignment that is cancelled changes nothing either.
    openSetup(0);
    user().click(WC_BUTTON, u"攻撃*");
    tick();
    step([&] { driver->keys[0x2F] = 0, driver->keys[0x10] = 0x80; });
    tick();
    // This time the capture itself is cancelled, and the setup is closed afterwards; the final
    // keys are the full defaults.
    user().click(WC_BUTTON, u"キャンセル").then([] { return editText(2) == u"Z"; }, "see the old key").close();
    runToStart();
    EXPECT_EQ(keys(), fullKeys);
}

TEST_F(ControllerDialog, ChoosingAPadsDeviceForAnotherPadTakesTheFirstOutOfUse)
{
    dinput8::FakePad& first = addPad();
    addPad();
    savePad0(first);
    // The second pad's setup picks the device that pad 1 used: pressing a button on it in the
    // capture names it pad0.
    openSetup(2);
    user().then([] { return editText(0) == u"なし"; }, "see no device").click(WC_BUTTON, u"設定");
    seeEdit(u"なし");
    tick();
    step([&] { first.state.rgbButtons[3] = 0x80; });
    tick();
    seeEdit(u"pad0");
    user().click(WC_BUTTON, u"OK").then([] { return editText(0) == u"pad0"; }, "see the device").click(WC_BUTTON, u"OK");
    // After OK, pad 1's row shows no device and pad 2's shows pad0, so one device is never used by
    // two pads.
    user().then([] { return editText(0) == u"なし" && editText(1) == u"pad0"; }, "see the page's devices");
    runToStart();
    EXPECT_EQ(input.padFlags[0], 0u);
    EXPECT_EQ(input.padFlags[1], 1u);
    EXPECT_EQ(input.padInstances[1], first.info.instance);
    EXPECT_EQ(input.padTypes[1], 0u);
}

TEST_F(ControllerDialog, ANewDeviceIsAssignedDirectionsFirstThenButtons)
{
    // X and Y axes, no hat, eight buttons: the two required direction
    // buttons get X's halves, the four required ones buttons 1-4; then the
    // optional direction button Y's negative half and the optional one
    // button 5.
    dinput8::FakePad& pad = addPad(2, 0, 8);
    openSetup(1);
    user().click(WC_BUTTON, u"設定");
    tick();
    // Moving Y to its negative end only picks the device; the codes then come from automatic
    // assignment.
    step([&] { setAxis(pad, 1, 0); });
    tick();
    user().click(WC_BUTTON, u"OK");
    user().then(
        [] {
            return editText(0) == u"pad0" && editText(1) == u"方向1" && editText(2) == u"方向2"
                && editText(3) == u"ボタン1" && editText(8) == u"方向3";
        },
        "see the codes");
    user().click(WC_BUTTON, u"OK");
    runToStart();
    EXPECT_EQ(input.padFlags[0], 1u);
    // In the setup the first edit shows the device and edit n+1 shows button n's code, so edit 8
    // is button 7's Y half, code 3, and edit 3 is button 2's first button, code 29.
    EXPECT_EQ(codes(0), sixteen({1, 2, 29, 30, 31, 32, 33, 3}));
    EXPECT_EQ(analog(0), sixteen({}));
}

TEST_F(ControllerDialog, ADeviceTooSmallCannotBeConfirmed)
{
    // A pad with two buttons cannot carry type 0's required buttons, so picking it disables OK and
    // the label says buttons are missing.
    dinput8::FakePad& small = addPad(0, 0, 2);
    openSetup(1);
    user().click(WC_BUTTON, u"設定");
    tick();
    step([&] { small.state.rgbButtons[1] = 0x80; });
    tick();
    user().then(
        [] {
            return editText() == u"pad0" && !IsWindowEnabled(msw::findWindow(WC_BUTTON, u"OK"))
                && msw::findWindow(WC_STATIC, u"現在設定されているコントローラ(ボタンが足りません)");
        },
        "see OK disabled");
    // Choosing no controller clears the device, enables OK again and restores the plain label.
    user().click(WC_BUTTON, u"コントローラを使わない");
    user().then(
        [] {
            return editText() == u"なし" && IsWindowEnabled(msw::findWindow(WC_BUTTON, u"OK"))
                && msw::findWindow(WC_STATIC, u"現在設定されているコントローラ");
        },
        "see OK enabled");
    user().click(WC_BUTTON, u"OK").click(WC_BUTTON, u"OK");
    runToStart();
    EXPECT_EQ(input.padFlags[0], 0u);
}

TEST_F(ControllerDialog, ChangingAPadsTypeTakesItOutOfUse)
{
    const dinput8::FakePad& pad = addPad();
    savePad0(pad);
    openSetup(1);
    user()
        .then([] { return editText(0) == u"pad0" && editText(1) == u"方向1"; }, "see the pad in use")
        .choose(WC_COMBOBOX, nullptr, 0, 1)
        .then(
            [] {
                return editText(0) == u"なし" && editText(1) == u"なし" && !msw::findWindow(WC_BUTTON, u"攻撃*")
                    && !IsWindowEnabled(msw::findWindow(WC_BUTTON, u"決定*"));
            },
            "see the pad out of use")
        .click(WC_BUTTON, u"OK");
    runToStart();
    EXPECT_EQ(input.padFlags[0], 0u);
    EXPECT_EQ(input.padTypes[0], 1u);
    EXPECT_EQ(codes(0), sixteen({}));
}

TEST_F(ControllerDialog, SetupOkClearsTheKeysBeyondTheType)
{
    // The ini sets keyboard type 1 and only its first key.
    writeIni("[Config]\r\ndefault=1\r\ninputKeyType=1\r\ninputKey0=30\r\n");
    openSetup(0);
    user().click(WC_BUTTON, u"OK");
    runToStart();
    EXPECT_EQ(input.keyboardType, 1u);
    // OK keeps key 0 at 30; the two keys the ini leaves out read 0x0E and 0x19, and every key past
    // the third is zero.
    EXPECT_EQ(keys(), sixteen({30, 0x0E, 0x19}));
}

TEST_F(ControllerDialog, AButtonHeldBeforeTheCaptureAndCodesSwapped)
{
    dinput8::FakePad& pad = addPad();
    savePad0(pad);
    // Button 5 is down before the capture opens, and the capture shows button 2's saved code 3
    // until it sees the button go up and down again.
    pad.state.rgbButtons[5] = 0x80;
    openSetup(1);
    user().click(WC_BUTTON, u"攻撃*");
    seeEdit(u"方向ボタン3");
    tick();
    tick();
    seeEdit(u"方向ボタン3");
    step([&] { pad.state.rgbButtons[5] = 0; });
    tick();
    step([&] { pad.state.rgbButtons[5] = 0x80; });
    tick();
    seeEdit(u"ボタン6");
    // A hat, then an axis: the last one found is kept.
    step([&] { pad.state.rgdwPOV[0] = 9000; });
    tick();
    seeEdit(u"視点ボタン4");
    step([&] { setAxis(pad, 3, 0); }); // Rx to its negative end: code 7, button 6's
    tick();
    seeEdit(u"方向ボタン7");
    user().click(WC_BUTTON, u"OK").click(WC_BUTTON, u"OK");
    runToStart();
    // Code 7 belonged to button 6, so button 6 takes button 2's old code 3.
    EXPECT_EQ(codes(0), sixteen({1, 2, 7, 4, 5, 6, 3, 8}));
}

TEST_F(ControllerDialog, AnAxisOnAnAnalogButtonAsksWhetherItIsAnalog)
{
    for (const int32_t answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        // Each round starts from a fresh script and pad list, so the second answer is not mixed
        // with the first round's box or device.
        script.reset();
        driver->pads.clear();
        dinput8::FakePad& pad = addPad();
        savePad0(pad);
        openSetup(1);
        user().click(WC_BUTTON, u"左右*");
        tick();
        // Z's positive half is code 6, which button 5 had, so buttons 0 and 5 swap codes 6 and 1.
        step([&] { setAxis(pad, 2, 65535); }); // code 6, button 5's
        tick();
        user().click(WC_BUTTON, u"OK").answer(answer);
        user().then([] { return editText(1) == u"方向6" || editText(1) == u"方向6(アナログ)"; }, "see the code");
        user().click(WC_BUTTON, u"OK");
        runToStart();
        EXPECT_EQ(codes(0), sixteen({6, 2, 3, 4, 5, 1, 7, 8}));
        // Only the answer Yes sets button 0's analog flag.
        EXPECT_EQ(analog(0), sixteen({answer == IDYES ? 1u : 0u}));
        // Exactly one box is shown, owned by a window, with a Yes/No style and text that starts
        // with the analog question.
        ASSERT_EQ(user().boxes().size(), 1u);
        const msw::SyntheticScript::ShownBox& box = user().boxes()[0];
        EXPECT_EQ(box.caption, u"ボタンの種類選択");
        EXPECT_EQ(box.style, MB_YESNO);
        EXPECT_NE(box.owner, nullptr);
        EXPECT_EQ(box.text.rfind(u"選んだボタンはアナログ対応ですか？\r\n\r\n", 0), 0u);
    }
}

TEST_F(ControllerDialog, RequiredButtonsLeftWithoutACodeTakeAnOptionalOnes)
{
    // Button 2 (required) lost its code; optional buttons 6 and 7 have one.
    dinput8::FakePad& pad = addPad();
    writeIni("[Config]\r\ndefault=1\r\ninputPad0Instance=" + guidOf(pad)
        + "\r\ninputPad0Type=0\r\ninputPad0Button0=1\r\ninputPad0Button1=2\r\ninputPad0Button3=4\r\n"
          "inputPad0Button4=5\r\ninputPad0Button5=6\r\ninputPad0Button6=34\r\ninputPad0Button7=8\r\n");
    openSetup(1);
    // Button 7 gets a new code and keeps it: button 6's goes to button 2.
    user().click(WC_BUTTON, u"視点");
    // Pressing button index 9 gives code 38 to 視点, whose code 8 is lost; 34 then moves to the
    // empty required button 2.
    tick();
    step([&] { pad.state.rgbButtons[9] = 0x80; });
    tick();
    user().click(WC_BUTTON, u"OK").then([] { return editText(3) == u"ボタン6" && editText(7) == u"なし"; }, "see 34 moved");
    // Not using an optional button is offered; a required one has no such
    // choice.
    user().click(WC_BUTTON, u"視点").click(WC_BUTTON, u"このボタンを使わない");
    seeEdit(u"なし");
    user().click(WC_BUTTON, u"OK");
    user()
        .click(WC_BUTTON, u"攻撃*")
        .then([] { return !msw::findWindow(WC_BUTTON, u"このボタンを使わない"); }, "see no not-used button")
        .click(WC_BUTTON, u"キャンセル")
        .click(WC_BUTTON, u"OK");
    runToStart();
    // Button 7 ends with no code because it was set to not used, and button 2 keeps 34 from button
    // 6.
    EXPECT_EQ(codes(0), sixteen({1, 2, 34, 4, 5, 6, 0, 0}));
}

TEST_F(ControllerDialog, WithoutInputTypesNoButtonAnywhere)
{
    desc.inputTypes = nullptr;
    desc.inputTypeCount = 0;
    dinput8::FakePad& pad = addPad();
    openSetup(0);
    // With no input types the keyboard setup has no grid of buttons and no type list.
    user().then([] { return !msw::findWindow(WC_EDIT, nullptr, 2) && !msw::findWindow(WC_COMBOBOX, nullptr); },
        "see no grid").click(WC_BUTTON, u"OK");
    user().click(WC_BUTTON, u"設定", 1).click(WC_BUTTON, u"設定");
    tick();
    step([&] { pad.state.rgbButtons[0] = 0x80; });
    tick();
    user().click(WC_BUTTON, u"OK").click(WC_BUTTON, u"OK");
    runToStart();
    // The pad is in use with no codes, the keyboard type is 0 with no keys, and the summary calls
    // both types Invalid.
    EXPECT_EQ(input.keyboardType, 0u);
    EXPECT_EQ(keys(), sixteen({}));
    EXPECT_EQ(input.padFlags[0], 1u);
    EXPECT_EQ(codes(0), sixteen({}));
    const Texts summaries = reportsAt(KOV_REPORT_INFORMATION);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_NE(summaries[0].find(u"-----\r\nController Setting\r\n  Keyboard: \r\n    Type: Invalid\r\n  Controller1: \r\n"
                                u"    Type: Invalid\r\n  Controller2: \r\n    Invalid.\r\n\r\n"),
        std::u16string::npos);
}

TEST_F(ControllerDialog, TheSessionsEndInsideEitherSubDialogEndsTheWholeLauncher)
{
    for (const bool assigning : {false, true}) {
        SCOPED_TRACE(assigning ? "assignment" : "setup");
        openSetup(0);
        if (assigning)
            user().click(WC_BUTTON, u"攻撃*");
        // The session's end arrives while the setup, or in the second round the capture inside it,
        // is open.
        step([] { _kovMswWindowSessionEnd(); });
        // The launcher's own loop must end too, without idling for a user,
        // and pass the end on to the loops after it.
        EXPECT_EQ(run(), KOV_MSW_CLOSED);
        EXPECT_EQ(failures, Strings{});
        EXPECT_TRUE(user().finished());
        EXPECT_EQ(msw::findWindow(KOV_MSW_CONFIG_CLASS, nullptr), nullptr);
        MSG message{};
        // The end is posted again for later loops: GetMessageW returns 0 for a quit message
        // carrying the session end code as its wParam.
        EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
        EXPECT_EQ(message.wParam, static_cast<WPARAM>(KOV_MSW_SESSION_END_CODE));
        failures.clear();
        // The next round is a session of its own.
        msw::selectBackend(watching);
    }
}

TEST_F(ControllerDialog, FromTheTabThroughBothSubDialogsToTheStart)
{
    dinput8::FakePad& pad = addPad(2, 1, 8);
    user().choose(WC_TABCONTROL, nullptr, 0, 1).then([] { return editText(0) == u"なし"; }, "see pad 1 unused");
    user().click(WC_BUTTON, u"設定", 1).choose(WC_COMBOBOX, nullptr, 0, 1).click(WC_BUTTON, u"設定");
    tick();
    // Pushing the hat down picks the device for pad 1 after its type is set to 1.
    step([&] { pad.state.rgdwPOV[0] = 18000; });
    tick();
    user().click(WC_BUTTON, u"OK").click(WC_BUTTON, u"メニュー");
    tick();
    // Button index 7 gives code 36 to the menu button, shown as ボタン8 in the summary.
    step([&] { pad.state.rgbButtons[7] = 0x80; });
    tick();
    user().click(WC_BUTTON, u"OK").click(WC_BUTTON, u"OK");
    user().then([] { return editText(0) == u"pad0"; }, "see pad 1's device on the page");
    runToStart();

    const std::string guid = guidOf(pad);
    std::string padKeys = "inputPad0Instance=" + guid + "\r\ninputPad0Type=1\r\n";
    // Decide and cancel keep the automatically assigned codes 29 and 30; the other thirteen
    // entries are zero.
    const uint32_t expected[16] = {29, 30, 36};
    for (uint32_t n = 0; n < 16; ++n)
        padKeys += "inputPad0Button" + std::to_string(n) + "=" + std::to_string(expected[n]) + "\r\ninputPad0Button"
            + std::to_string(n) + "Flag=0\r\n";
    // The ini keeps every key: all sixteen keyboard keys, all sixteen pad buttons each with a zero
    // flag, and an empty instance for the unused second pad.
    EXPECT_EQ(iniText(),
        "[Config]\r\ndefault=1\r\ninputKeyType=0\r\ninputKey0=203\r\ninputKey1=200\r\ninputKey2=44\r\ninputKey3=45\r\n"
        "inputKey4=46\r\ninputKey5=47\r\ninputKey6=1\r\ninputKey7=57\r\ninputKey8=0\r\ninputKey9=0\r\ninputKey10=0\r\n"
        "inputKey11=0\r\ninputKey12=0\r\ninputKey13=0\r\ninputKey14=0\r\ninputKey15=0\r\n"
            + padKeys + "inputPad1Instance=\r\n");
    const Texts summaries = reportsAt(KOV_REPORT_INFORMATION);
    ASSERT_EQ(summaries.size(), 1u);
    // The summary starts with its title, the game's name and version, and then the platform part.
    EXPECT_EQ(summaries[0].rfind(u"Configuration Lists.\r\nTest Game 1.0\r\n-----\r\nPlatform\r\n", 0), 0u);
    const size_t at = summaries[0].find(u"-----\r\nController Setting\r\n");
    ASSERT_NE(at, std::u16string::npos);
    EXPECT_EQ(summaries[0].substr(at),
        u"-----\r\nController Setting\r\n  Keyboard: \r\n    Type: 標準\r\n    左右: Left\r\n    上下: Up\r\n"
        u"    攻撃: Z\r\n    防御: X\r\n    跳躍: C\r\n    特殊: V\r\n    一時停止: Escape\r\n    視点: Space\r\n"
        u"  Controller1: \r\n    Type: 簡易\r\n    Device: pad0\r\n    決定: ボタン1\r\n    取消: ボタン2\r\n"
        u"    メニュー: ボタン8\r\n  Controller2: \r\n    Invalid.\r\n\r\n");
}

} // namespace
} // namespace launcher_test
