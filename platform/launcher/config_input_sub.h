#pragma once

#include "platform/launcher/config_dialog.h"
#include "platform/launcher/config_input_setup.h"

#include <cstdint>

// The controller tab's two sub-dialogs: the setup of the keyboard or one
// pad, edited on a working copy of the input settings, and the assignment
// of one button (or of a pad's device), captured from the device.

// The assignment sub-dialog's index of a pad's device choice (0-15 are
// buttons).
inline constexpr uint32_t KOV_MSW_CONFIG_DEVICE = 16;

// One setup sub-dialog, on the stack of _inputSetupRun.
struct KOVRA_MSW_CONFIG_SETUP {
    KOVRA_MSW_CONFIG* dialog;
    uint32_t index; // 0-3 a pad, KOV_MSW_CONFIG_KEYBOARD
    KOVRA_MSW_INPUT_SETTING settings; // the working copy
    uint32_t type;
    uint32_t requiredCount;
    HWND window;
    HWND typeLabel;
    HWND typeList; // null with fewer than two types
    HWND description;
    HWND deviceEdit; // pads only
    HWND deviceButton;
    HWND heading;
    HWND gridButtons[KOV_MSW_INPUT_COUNT];
    HWND gridEdits[KOV_MSW_INPUT_COUNT];
    HWND ok;
    HWND cancel;

    bool isKeyboard() const { return index == KOV_MSW_CONFIG_KEYBOARD; }
    const KOVRA_MSW_CONFIG_DESC& desc() const { return *dialog->desc; }
};

// One assignment sub-dialog, on the stack of _inputAssignRun.
struct KOVRA_MSW_CONFIG_ASSIGN {
    KOVRA_MSW_CONFIG_SETUP* setup;
    uint32_t index; // 0-15 a button of the type, KOV_MSW_CONFIG_DEVICE
    uint32_t candidateKey;
    KOVRA_PAD_CODE candidateCode;
    uint32_t candidateAnalog;
    KOVRA_MSW_CONFIG_PAD* candidateDevice;
    // The last states read; a state is compared with only once a read
    // succeeded, so whatever is held when the capture starts is never taken.
    uint8_t keyboardSnapshot[256];
    bool keyboardSnapshotTaken;
    DIJOYSTATE padSnapshot;
    bool padSnapshotTaken;
    HWND window;
    HWND prompt;
    HWND currentLabel;
    HWND currentEdit;
    HWND notUsed; // null for a keyboard key and a required pad button
    HWND ok;
    HWND cancel;

    bool isDeviceChoice() const { return index == KOV_MSW_CONFIG_DEVICE; }
    bool isKeyboard() const { return setup->isKeyboard(); }
};

// The sub-dialogs' timer: every 100 ms the assignment reads its device.
inline constexpr UINT_PTR KOV_MSW_CONFIG_CAPTURE_TIMER = 12345;
inline constexpr UINT KOV_MSW_CONFIG_CAPTURE_PERIOD = 100;

LRESULT _inputSetupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* setup);
// The type's name in each grid button, required ones marked "*"; a new type
// resets the keyboard's keys to the type's default keys, or takes the pad
// out of use until its device is chosen again.
void _inputSetupSetType(uint32_t type, KOVRA_MSW_CONFIG_SETUP& setup, bool force);
void _inputSetupRefresh(KOVRA_MSW_CONFIG_SETUP& setup);

// Modal to the setup sub-dialog; its "OK" writes the working copy.
void _inputAssignRun(KOVRA_MSW_CONFIG_SETUP& setup, uint32_t index);
LRESULT _inputAssignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* assign);
void _inputAssignRefresh(KOVRA_MSW_CONFIG_ASSIGN& assign);

// A window of the launcher class with a caption and a close box, its client
// area of the given size centred on the screen, owned by `owner` and bound
// by `binding`; null when it cannot be made.
HWND _inputSubDialogCreate(int32_t clientWidth, int32_t clientHeight, const char16_t* title, HWND owner,
    HINSTANCE instance, KOVRA_MSW_CONFIG_PROC& binding);
// Runs a sub-dialog modal to `owner`. The keyboard focus leaves the owner's
// control while it runs and comes back to it after.
void _inputSubDialogRun(HWND window, HWND owner);
