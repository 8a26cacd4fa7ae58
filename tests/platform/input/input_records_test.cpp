/*
 * Drives the keyboard and pad input records against the FakeInput fixture's fake DirectInput
 * driver. Each test checks three things: the values each poll yields, the driver calls logged in
 * order, and the reports made on creation. A test fills a KOVRA_MSW_INPUT_SETTING, creates a
 * record with kovMswInputCreateKeyboard or kovMswInputCreatePad, and then changes the fake's keys,
 * pad state, focus or attachment. It then polls and reads values back through kovMswInputGetCount
 * and kovMswInputGetValue. The fake's log is cleared before any step whose calls are compared, so
 * earlier calls do not show, and each record that is made is given back with kovMswInputRelease.
 */
#include "fake_input_fixture.h"

#include "platform/input/input_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Adds a settings block that starts zeroed, so any key or pad slot a test does not set stays
// unassigned. It also adds helpers to fill pad slot 0 and to read every value of a record.
class InputRecords : public FakeInput {
protected:
    KOVRA_MSW_INPUT_SETTING settings{};

    // Pad slot 0 in use on the fake's first pad, with these codes and analog
    // flags.
    dinput8::FakePad& usePad(std::initializer_list<KOVRA_PAD_CODE> codes, std::initializer_list<uint32_t> analog = {})
    {
        // Each call adds another fake pad, and slot 0 takes its instance, so kovMswInputCreatePad
        // with index 0 opens this pad.
        dinput8::FakePad& pad = driver->addPad();
        settings.padFlags[0] = 1;
        settings.padInstances[0] = pad.info.instance;
        // The pad record reports this type back: PadCreationDecodesCodesAndReadsEveryAxisRange
        // expects record->type to be 2.
        settings.padTypes[0] = 2;
        // Codes and analog flags past the end of the lists stay zero, and code 0 decodes to no
        // input.
        std::copy(codes.begin(), codes.end(), settings.padCodes[0]);
        std::copy(analog.begin(), analog.end(), settings.padAnalog[0]);
        return pad;
    }

    // Only reads; the test must poll first, unlike the SDL fixture's helper of the same name,
    // which polls itself.
    static std::vector<float> values(KOVRA_MSW_INPUT* record)
    {
        std::vector<float> out;
        for (uint32_t i = 0; i < kovMswInputGetCount(record); ++i)
            out.push_back(kovMswInputGetValue(record, i));
        return out;
    }
};

TEST_F(InputRecords, KeyboardCountRunsToTheLastAssignedKey)
{
    // The record carries this type back unchanged, as the check on keyboard->type shows.
    settings.keyboardType = 3;
    settings.keyboardKeys[0] = 30;
    // Key slot 1 stays zero, yet the count reaches slot 2: it runs to one past the last nonzero
    // key, here 3.
    settings.keyboardKeys[2] = 31;
    KOVRA_MSW_INPUT* keyboard = kovMswInputCreateKeyboard(&settings, window());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->type, 3u);
    EXPECT_EQ(kovMswInputGetCount(keyboard), 3u);
    EXPECT_EQ(keyboard->pad, nullptr);
    // Making the keyboard creates the device, sets its data format and sets cooperative level 6,
    // in that order.
    EXPECT_EQ(driver->log, (Strings{"dinput.CreateDevice(keyboard)", "keyboard.SetDataFormat(keyboard)",
                               "keyboard.SetCooperativeLevel(6)"}));
    // A successful creation is reported once at level 3.
    EXPECT_EQ(reports(), (std::vector<Report>{{3, u"キーボードの作成に成功しました。"}}));

    // The middle input reads key code 0, which no key has.
    driver->keys[30] = 0x80;
    driver->keys[31] = 0x80;
    driver->log.clear();
    // A key reads 1.0 when its state byte has the high bit set, as 0x80 does.
    kovMswInputPoll(keyboard);
    EXPECT_EQ(values(keyboard), (std::vector<float>{1.0f, 0.0f, 1.0f}));
    // Key inputs carry no analog flag.
    EXPECT_EQ(kovMswInputIsAnalog(keyboard, 0), 0u);
    // The keyboard needs no polling: its positive Poll result still reads.
    EXPECT_EQ(driver->log, (Strings{"keyboard.Acquire()", "keyboard.Poll()", "keyboard.GetDeviceState(256)"}));

    // 0x7F has every bit but the high one and reads as released, so only the high bit counts.
    driver->keys[30] = 0x7F;
    kovMswInputPoll(keyboard);
    EXPECT_EQ(values(keyboard), (std::vector<float>{0.0f, 0.0f, 1.0f}));

    driver->log.clear();
    // Releasing the record releases its device, which is the only call logged.
    kovMswInputRelease(keyboard);
    EXPECT_EQ(driver->log, (Strings{"keyboard.Release()"}));
}

TEST_F(InputRecords, AKeyboardWithoutKeysStillReadsItsDevice)
{
    KOVRA_MSW_INPUT* keyboard = kovMswInputCreateKeyboard(&settings, window());
    ASSERT_NE(keyboard, nullptr);
    // With no key assigned the count is 0, but a poll still acquires and reads the device.
    EXPECT_EQ(kovMswInputGetCount(keyboard), 0u);
    driver->log.clear();
    kovMswInputPoll(keyboard);
    EXPECT_EQ(driver->log, (Strings{"keyboard.Acquire()", "keyboard.Poll()", "keyboard.GetDeviceState(256)"}));
    kovMswInputRelease(keyboard);
}

TEST_F(InputRecords, KeyCodesAbove255NameNoKey)
{
    // Codes 256 and 0xFFFFFFFF lie outside the 256-byte key state and read 0 even with every key
    // down; 255 is the last code that reads a key.
    settings.keyboardKeys[0] = 256;
    settings.keyboardKeys[1] = 0xFFFFFFFF;
    settings.keyboardKeys[2] = 255;
    KOVRA_MSW_INPUT* keyboard = kovMswInputCreateKeyboard(&settings, window());
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(kovMswInputGetCount(keyboard), 3u);
    driver->keys.fill(0x80);
    kovMswInputPoll(keyboard);
    EXPECT_EQ(values(keyboard), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    kovMswInputRelease(keyboard);
}

TEST_F(InputRecords, WithoutTheFocusTheKeyboardReadsNothingUntilItComesBack)
{
    settings.keyboardKeys[0] = 30;
    KOVRA_MSW_INPUT* keyboard = kovMswInputCreateKeyboard(&settings, window());
    ASSERT_NE(keyboard, nullptr);
    driver->keys[30] = 0x80;
    kovMswInputPoll(keyboard);
    EXPECT_EQ(kovMswInputGetValue(keyboard, 0), 1.0f);

    // Without the focus the fake's Acquire fails and the poll stops there, logging no Poll or
    // GetDeviceState. The value drops to 0 rather than keeping the last 1.0.
    driver->focus = nullptr;
    driver->log.clear();
    kovMswInputPoll(keyboard);
    EXPECT_EQ(kovMswInputGetValue(keyboard, 0), 0.0f);
    EXPECT_EQ(driver->log, (Strings{"keyboard.Acquire()!80070005"}));

    // Once the focus is back, the next poll acquires again; the record does not have to be made
    // anew.
    driver->focus = window();
    kovMswInputPoll(keyboard);
    EXPECT_EQ(kovMswInputGetValue(keyboard, 0), 1.0f);
    kovMswInputRelease(keyboard);
}

TEST_F(InputRecords, PadCreationDecodesCodesAndReadsEveryAxisRange)
{
    // These codes are button 0, no input, axis X's positive half, hat 0 right, out-of-range code
    // 99 and button 31. Code 0 and code 99 end up non-analog although their flag is 1.
    dinput8::FakePad& pad = usePad({29, 0, 2, 16, 99, 60}, {1, 1, 1, 0, 1, 1});
    // Axis 1 gets the range -100..300, so its centre is 100 and its half range 200.
    pad.ranges[1] = {true, -100, 300};
    // The sixth axis's range query fails, which leaves its two entries at zero.
    pad.ranges[5] = {false, 0, 0};
    KOVRA_MSW_INPUT* record = kovMswInputCreatePad(window(), &settings, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, 2u);
    EXPECT_EQ(record->keyboard, nullptr);
    ASSERT_EQ(kovMswInputGetCount(record), 6u);

    const KOVRA_MSW_INPUT_MAPPING expected[] = {
        {KOV_MSW_INPUT_BUTTON, 0, 1},
        {KOV_MSW_INPUT_NONE, 0, 0},
        {KOV_MSW_INPUT_AXIS, 1, 1},
        {KOV_MSW_INPUT_HAT, 3, 0},
        {KOV_MSW_INPUT_NONE, 0, 0},
        {KOV_MSW_INPUT_BUTTON, 31, 1},
    };
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(record->mappings[i].kind, expected[i].kind) << i;
        EXPECT_EQ(record->mappings[i].index, expected[i].index) << i;
        EXPECT_EQ(kovMswInputIsAnalog(record, i), expected[i].analog) << i;
    }

    // Creating the pad sets the format and cooperative level 5, then unacquires the device before
    // reading ranges.
    Strings calls = {"dinput.CreateDevice(pad0)", "pad0.SetDataFormat(joystick)", "pad0.SetCooperativeLevel(5)",
        "pad0.Unacquire()"};
    for (int axis = 0; axis < 6; ++axis) {
        // Each axis's range is queried twice, once per half, at its byte offset axis * 4.
        const std::string call = "pad0.GetProperty(4," + std::to_string(axis * 4) + ")";
        for (int direction = 0; direction < 2; ++direction)
            calls.push_back(axis == 5 ? call + "!80070002" : call);
    }
    EXPECT_EQ(driver->log, calls);

    // record->ranges keeps two entries per axis, one per half. Axis 0 has the fake's default range
    // with centre 32767.5, axis 1 fills entries 2 and 3, and the failed axis 5 leaves entries 10
    // and 11 at zero.
    EXPECT_EQ(record->ranges[0].centre, 32767.5f);
    EXPECT_EQ(record->ranges[1].halfRange, 32767.5f);
    EXPECT_EQ(record->ranges[2].centre, 100.0f);
    EXPECT_EQ(record->ranges[3].halfRange, 200.0f);
    EXPECT_EQ(record->ranges[10].centre, 0.0f);
    EXPECT_EQ(record->ranges[11].halfRange, 0.0f);
    // The report numbers pad slots from one, so slot 0 is the first device.
    EXPECT_EQ(reports(), (std::vector<Report>{{3, u"1番目の入力デバイスの作成に成功しました。"}}));
    kovMswInputRelease(record);
}

TEST_F(InputRecords, PadPollMapsButtonsAxesAndHats)
{
    // Axis X negative and positive (analog), X positive again (digital),
    // hat 0 up and right, button 3.
    dinput8::FakePad& pad = usePad({1, 2, 2, 13, 16, 32}, {1, 1, 0, 0, 0, 0});
    // With a range of -1000..1000, a reading of 480 is 0.48 of the half range.
    pad.ranges[0] = {true, -1000, 1000};
    KOVRA_MSW_INPUT* record = kovMswInputCreatePad(window(), &settings, 0);
    ASSERT_NE(record, nullptr);

    // The positive analog half gives (0.48 - 0.2) / 0.7 = 0.4, and its digital copy at index 2
    // rounds 0.4 down to 0. POV 4500 lights both up and right.
    pad.state.lX = 480;
    pad.state.rgdwPOV[0] = 4500;
    pad.state.rgbButtons[3] = 0x80;
    driver->log.clear();
    kovMswInputPoll(record);
    // A poll acquires, polls, then reads 80 bytes, the size of DIJOYSTATE.
    EXPECT_EQ(driver->log, (Strings{"pad0.Acquire()", "pad0.Poll()", "pad0.GetDeviceState(80)"}));
    std::vector<float> got = values(record);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], 0.0f);
    EXPECT_NEAR(got[1], 0.4f, 1e-5f);
    EXPECT_EQ(got[2], 0.0f);
    EXPECT_EQ(got[3], 1.0f);
    EXPECT_EQ(got[4], 1.0f);
    EXPECT_EQ(got[5], 1.0f);

    // -620 gives 0.6 on the negative half, and 18000 is straight down, so up and right go off.
    // 0x7F lacks the high bit, so button 3 goes off as well.
    pad.state.lX = -620;
    pad.state.rgdwPOV[0] = 18000;
    pad.state.rgbButtons[3] = 0x7F;
    kovMswInputPoll(record);
    got = values(record);
    EXPECT_NEAR(got[0], 0.6f, 1e-5f);
    EXPECT_EQ(got[1], 0.0f);
    EXPECT_EQ(got[3], 0.0f);
    EXPECT_EQ(got[4], 0.0f);
    EXPECT_EQ(got[5], 0.0f);

    // 620 gives 0.6, which the digital input now rounds up to 1. A centred hat turns both hat
    // inputs off.
    pad.state.lX = 620;
    pad.state.rgdwPOV[0] = DIJOYSTATE_POV_CENTRED;
    kovMswInputPoll(record);
    got = values(record);
    EXPECT_NEAR(got[1], 0.6f, 1e-5f);
    EXPECT_EQ(got[2], 1.0f);
    EXPECT_EQ(got[3], 0.0f);
    kovMswInputRelease(record);
}

TEST_F(InputRecords, AnUnpluggedPadReadsZeroAndIsTriedAgain)
{
    dinput8::FakePad& pad = usePad({29});
    KOVRA_MSW_INPUT* record = kovMswInputCreatePad(window(), &settings, 0);
    ASSERT_NE(record, nullptr);
    pad.state.rgbButtons[0] = 0x80;
    kovMswInputPoll(record);
    EXPECT_EQ(kovMswInputGetValue(record, 0), 1.0f);

    // While the pad is unplugged, Acquire fails and the button reads 0.
    pad.attached = false;
    driver->log.clear();
    kovMswInputPoll(record);
    EXPECT_EQ(kovMswInputGetValue(record, 0), 0.0f);
    EXPECT_EQ(driver->log, (Strings{"pad0.Acquire()!80040209"}));

    // Once the pad is plugged back in, the same record reads it again on the next poll.
    pad.attached = true;
    kovMswInputPoll(record);
    EXPECT_EQ(kovMswInputGetValue(record, 0), 1.0f);

    // Without the focus an exclusive foreground pad cannot be acquired.
    driver->focus = nullptr;
    kovMswInputPoll(record);
    EXPECT_EQ(kovMswInputGetValue(record, 0), 0.0f);
    kovMswInputRelease(record);
}

TEST_F(InputRecords, PadsThatAreNotMadeLeaveNoRecord)
{
    // Pad slot 0 is filled so that the calls below fail only for the reason each one tests.
    usePad({29});
    // Index 4 and beyond, a pad not in use, no window or settings: empty
    // without asking DirectInput.
    EXPECT_EQ(kovMswInputCreatePad(window(), &settings, 4), nullptr);
    EXPECT_EQ(kovMswInputCreatePad(window(), &settings, 1), nullptr);
    EXPECT_EQ(kovMswInputCreatePad(nullptr, &settings, 0), nullptr);
    EXPECT_EQ(kovMswInputCreatePad(window(), nullptr, 0), nullptr);
    EXPECT_EQ(kovMswInputCreateKeyboard(&settings, nullptr), nullptr);
    EXPECT_EQ(kovMswInputCreateKeyboard(nullptr, window()), nullptr);
    // None of these calls reached the driver or made a report.
    EXPECT_TRUE(driver->log.empty());
    EXPECT_TRUE(reports().empty());

    // A pad whose device cannot be made is reported as information.
    driver->pads[0]->opens = false;
    EXPECT_EQ(kovMswInputCreatePad(window(), &settings, 0), nullptr);
    // Slot 2 is flagged in use, though usePad filled only slot 0. Its creation fails too and is
    // reported as the third device.
    settings.padFlags[2] = 1;
    EXPECT_EQ(kovMswInputCreatePad(window(), &settings, 2), nullptr);
    EXPECT_EQ(reports(), (std::vector<Report>{{3, u"1番目の入力デバイスの作成に失敗しました。"},
                             {3, u"3番目の入力デバイスの作成に失敗しました。"}}));
}

TEST_F(InputRecords, WithoutDirectInputNoDeviceIsMade)
{
    // Freeing the DLL objects leaves no DirectInput object to create devices from.
    _kovMswDllFree();
    usePad({29});
    EXPECT_EQ(kovMswInputCreateKeyboard(&settings, window()), nullptr);
    EXPECT_EQ(kovMswInputCreatePad(window(), &settings, 0), nullptr);
    // The lower-level device makers fail too, and no report is made, unlike when a device fails to
    // open.
    EXPECT_EQ(_kovMswInputCreateKeyboardDevice(window()), nullptr);
    EXPECT_EQ(_kovMswInputCreatePadDevice(settings.padInstances[0], window()), nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(InputRecords, AFailedDeviceStepReleasesTheDevice)
{
    // A foreground device needs a window: the cooperative level fails.
    EXPECT_EQ(_kovMswInputCreateKeyboardDevice(nullptr), nullptr);
    // After the failing step, the device already created is released.
    EXPECT_EQ(driver->log, (Strings{"dinput.CreateDevice(keyboard)", "keyboard.SetDataFormat(keyboard)",
                               "keyboard.SetCooperativeLevel(6)!80070057", "keyboard.Release()"}));
}

} // namespace
