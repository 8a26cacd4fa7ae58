#pragma once

#include "platform/msw/msw_types.h"

// The window system: windows with handles, classes and procedures, one
// message queue per thread, timers and message boxes, shaped like the Win32
// calls the program makes. A back end (platform/msw/backend.h) supplies the
// clock, the screen, native windows and the wait for input.
//
// Handles are checked: a destroyed window's handle is refused by every call
// (a false, zero or null result), never dereferenced, and messages posted to
// it are dropped. Windows belong to the thread that made them and are used on
// that thread; PostMessageW may be called from any thread.

// Classes. Names compare without regard to ASCII case. The controls'
// classes ("STATIC", "BUTTON", "COMBOBOX", "EDIT", "SysTabControl32") are
// always registered.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
bool UnregisterClassW(const char16_t* className, HINSTANCE instance);

// Makes a window: WM_NCCREATE and WM_CREATE get the CREATESTRUCTW (whose
// lpCreateParams is `param`); a zero from WM_NCCREATE or -1 from WM_CREATE
// undoes the window and gives null. A child (WS_CHILD) needs a live parent,
// and its menu is its control id; a top-level window's "parent" is its owner.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int32_t x,
    int32_t y, int32_t width, int32_t height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the window, its owned windows and its children: WM_DESTROY goes to
// the window before its children, WM_NCDESTROY to the children first. Its
// timers stop.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// GWL_WNDPROC replaces the procedure and returns the previous one, so a
// replacement can call through with CallWindowProcW.
LONG_PTR SetWindowLongPtrW(HWND window, int32_t index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int32_t index);
// GCLP_HBRBACKGROUND: the background brush of the window's class.
uintptr_t GetClassLongPtrW(HWND window, int32_t index);

// Messages. SendMessageW calls the procedure at once and returns its result
// (0 for a refused handle). SendMessageA does the same with the text of
// WM_SETTEXT, CB_ADDSTRING and CB_INSERTSTRING given in code page 932.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the queue's quit flag: once no posted message is left, the next
// GetMessageW of this thread (the innermost loop) returns WM_QUIT, once.
void PostQuitMessage(int32_t exitCode);
// Waits for a message of the window (or any window of the thread when null)
// in the message range (0, 0 = all). Order: posted messages, WM_QUIT, then
// WM_TIMER of due timers; otherwise the back end waits. 1 for a message, 0
// for WM_QUIT, -1 for a filter window that is not a live window.
int32_t GetMessageW(MSG* message, HWND window, UINT first, UINT last);
// As GetMessageW without waiting: false when nothing is there.
bool PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Calls the procedure of the message's window; a message whose window has
// gone is dropped (0).
LRESULT DispatchMessageW(const MSG* message);
// No character messages are made; kept so loops read as they would.
bool TranslateMessage(const MSG* message);

// State. ShowWindow returns whether the window was visible before;
// EnableWindow whether it was disabled before (both send WM_SHOWWINDOW /
// WM_ENABLE on a change). Visibility of a child also needs its ancestors'.
bool ShowWindow(HWND window, int32_t command);
bool UpdateWindow(HWND window);
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);
bool IsWindowVisible(HWND window);
bool SetWindowTextW(HWND window, const char16_t* text);
int32_t GetWindowTextW(HWND window, char16_t* text, int32_t capacity);
int32_t GetWindowTextLengthW(HWND window);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT command);
int32_t GetDlgCtrlID(HWND window);

// Geometry. Child rectangles are in the parent's client coordinates,
// top-level ones on the screen; a top-level window's frame follows from its
// style (caption, dialog frame) as AdjustWindowRect computes it.
bool GetClientRect(HWND window, RECT* rect);
bool GetWindowRect(HWND window, RECT* rect);
bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags);
bool AdjustWindowRect(RECT* rect, DWORD style, bool menu);
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle);
int32_t GetSystemMetrics(int32_t index);
bool ClientToScreen(HWND window, POINT* point);
bool ScreenToClient(HWND window, POINT* point);

// Activation and capture. SetActiveWindow sends WM_ACTIVATE (WA_INACTIVE to
// the window losing it first, then WA_ACTIVE) and returns the previous
// active window.
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
// The keyboard focus: the window that keyboard messages go to. SetFocus
// sends WM_KILLFOCUS to the window losing it, then WM_SETFOCUS, and returns
// the previous focus; null takes the focus away. A destroyed window loses it.
HWND SetFocus(HWND window);
HWND GetFocus();
// A key's state as of the last keyboard message (WM_KEYDOWN, WM_KEYUP) this
// thread took from its queue: negative while the key is down.
int16_t GetKeyState(int32_t key);
// The keyboard of a dialog, for its message loop to call before dispatching
// a message; true when it took the message, which is then not dispatched.
// It takes the key-downs (not their auto-repeats, but for Tab's and the
// page keys') that reach the dialog or one of its controls, unless the
// window they go to asks for them (WM_GETDLGCODE answering
// DLGC_WANTALLKEYS): Tab and Shift+Tab move the focus forwards and backwards
// through the controls that take input (push buttons, check boxes, combo
// boxes, tab controls) and that input reaches, in creation order, depth
// first; Ctrl+Tab or Ctrl+PageDown and Ctrl+Shift+Tab or Ctrl+PageUp show
// the next and previous page of the dialog's first tab control, round from
// the last to the first; Space clicks the focused button or check box; Enter
// clicks the focused push button, else the default one (BS_DEFPUSHBUTTON);
// Escape is the dialog's close box (WM_SYSCOMMAND with SC_CLOSE). Other keys
// (the arrows) go on to the focused control.
bool IsDialogMessageW(HWND dialog, MSG* message);

HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();
bool GetCursorPos(POINT* point);

// Timers: WM_TIMER with wParam = id, made by GetMessageW / PeekMessageW when
// a timer is due and no posted message waits; a late timer fires once, not
// once per missed interval. Setting an existing (window, id) restarts it.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
bool KillTimer(HWND window, UINT_PTR id);

// Stock objects: the GUI font and the null brush (opaque values).
HGDIOBJ GetStockObject(int32_t object);

// Shows a message box through the framework's message-box hook
// (kovMswSetMessageBox) and returns its answer: IDOK for MB_OK, IDYES or
// IDNO for MB_YESNO.
int32_t MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
