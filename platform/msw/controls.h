#pragma once

#include "platform/msw/msw_types.h"

#include <cstdint>
#include <string>
#include <vector>

// The controls of the window system: static text, push buttons and check
// boxes, drop-down combo boxes, read-only multi-line edits and tab controls.
// Their notifications (WM_COMMAND, WM_NOTIFY) go to the control's parent.

inline constexpr char16_t WC_STATIC[] = u"STATIC";
inline constexpr char16_t WC_BUTTON[] = u"BUTTON";
inline constexpr char16_t WC_COMBOBOX[] = u"COMBOBOX";
inline constexpr char16_t WC_EDIT[] = u"EDIT";
inline constexpr char16_t WC_TABCONTROL[] = u"SysTabControl32";

// Static
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;

// Button
constexpr DWORD BS_PUSHBUTTON = 0x0000;
// The push button that Enter clicks in a dialog.
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr uint16_t BN_CLICKED = 0;

// Combo box. Focused, the arrows, Home and End change its selection (with
// the CBN_SELCHANGE a choice by mouse sends); Alt+Down, Alt+Up or F4 open its
// list, in which the same keys move the mark, Enter (or the opening keys)
// takes it and Escape closes the list alone. The list also closes, without
// a choice, when the combo box loses the focus, is hidden or is disabled.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
// Opens (wParam 1) or closes the list; closing keeps the selection.
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr LRESULT CB_ERR = -1;
constexpr uint16_t CBN_SELCHANGE = 1;

// Edit
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// Tab control. Focused, the arrows show the neighbouring page (with the
// notifications of a click on its tab).
constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_ADJUSTRECT = 0x1328;
constexpr UINT TCM_INSERTITEMW = 0x133E;
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

namespace msw {

enum class ControlKind { None, Static, PushButton, CheckBox, ComboBox, Edit, TabControl };

// What the view and the synthetic input read of a control, without calling
// any procedure.
struct ControlSnapshot {
    ControlKind kind = ControlKind::None;
    std::u16string text;
    bool checked = false;
    std::vector<std::u16string> items; // combo box or tab control
    int32_t selection = -1;
    bool dropped = false;   // a combo box's list is open
    int32_t highlight = -1; // the item marked in the open list
    bool focused = false;
    bool defaultButton = false; // a BS_DEFPUSHBUTTON
};
ControlSnapshot snapshotControl(HWND control);

// The height of a tab control's row of tabs.
int32_t tabRowHeight();

// What the user does to a control, delivered as posted messages so that the
// program's procedures run from its own message loop, as input would.
// Each is refused (false) when the control is hidden or disabled, or its
// top-level window is: input never reaches those.
bool userClick(HWND control);
// Chooses item `index` of a combo box or tab control: a change notifies the
// parent (CBN_SELCHANGE, or TCN_SELCHANGING and TCN_SELCHANGE). A combo
// box's open list closes.
bool userChoose(HWND control, int32_t index);
// Opens a combo box's list, giving the combo box the keyboard focus, or
// closes it without a choice.
bool userDrop(HWND control, bool open);
// The close box of a top-level window: WM_SYSCOMMAND with SC_CLOSE.
bool userClose(HWND window);
// A key pressed (`down`) or released while a top-level window has the
// keyboard: WM_KEYDOWN or WM_KEYUP with the virtual key, to the focus when
// it lies inside the window and takes input, else to the window itself. An
// auto-repeated press carries KF_REPEAT.
bool userKey(HWND window, WPARAM key, bool down, bool repeat = false);

// Whether input can reach the window: it and every ancestor visible and
// enabled.
bool reachable(HWND window);

} // namespace msw
