#pragma once

#include "base/text/convert.h"
#include "platform/launcher/kovmsw_config.h"
#include "platform/win/msw_result.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"
#include "platform/msw/synthetic_script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace launcher_test {

// A key with the keys held round it (Ctrl, Alt, Shift).
struct Stroke {
    WPARAM key;
    std::vector<WPARAM> held;
};

inline const Stroke kTab{VK_TAB, {}};
inline const Stroke kBackTab{VK_TAB, {VK_SHIFT}};
inline const Stroke kNextPage{VK_TAB, {VK_CONTROL}};
inline const Stroke kPageDown{VK_NEXT, {VK_CONTROL}};
inline const Stroke kPageUp{VK_PRIOR, {VK_CONTROL}};
inline const Stroke kRight{VK_RIGHT, {}};
inline const Stroke kDown{VK_DOWN, {}};
inline const Stroke kOpenList{VK_DOWN, {VK_MENU}};
inline const Stroke kSpace{VK_SPACE, {}};
inline const Stroke kEnter{VK_RETURN, {}};
inline const Stroke kEscape{VK_ESCAPE, {}};

// What the keys leave: the focused control ("tabs", "list 0" for the first
// visible combo box, a button's text, "none"), the page shown, the choice
// of the first combo box whose list a row works and whether that list is
// open, and the caption of the active window.
struct KeyState {
    std::string focus;
    int32_t page = -1;
    int32_t choice = -1;
    bool dropped = false;
    std::string window;
    bool operator==(const KeyState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KeyState& state)
{
    return out << "{" << state.focus << ", page " << state.page << ", choice " << state.choice
               << (state.dropped ? ", dropped" : "") << ", in " << state.window << "}";
}

inline std::string focusName()
{
    const HWND focus = GetFocus();
    const msw::ControlSnapshot snapshot = msw::snapshotControl(focus);
    switch (snapshot.kind) {
    case msw::ControlKind::TabControl:
        return "tabs";
    case msw::ControlKind::ComboBox:
        for (int32_t nth = 0; HWND combo = msw::findWindow(WC_COMBOBOX, nullptr, nth); ++nth) {
            if (combo == focus)
                return "list " + std::to_string(nth);
        }
        return "hidden list";
    case msw::ControlKind::None:
        return "none";
    default:
        return text::utf16ToSjis(snapshot.text);
    }
}

// The state now; `list` is the visible combo box whose choice counts.
inline KeyState keyState(int32_t list)
{
    KeyState state;
    state.focus = focusName();
    const HWND tab = msw::findWindow(WC_TABCONTROL, nullptr);
    state.page = tab ? static_cast<int32_t>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)) : -1;
    const msw::ControlSnapshot combo = msw::snapshotControl(msw::findWindow(WC_COMBOBOX, nullptr, list));
    state.choice = combo.selection;
    state.dropped = combo.dropped;
    std::u16string caption(64, u'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(GetActiveWindow(), caption.data(), 64)));
    state.window = text::utf16ToSjis(caption);
    return state;
}

// The keys of a row, typed by a user (the synthetic back end's scripted one,
// or one that types on the view) on the active window.
template <typename User>
void typeAll(User& user, const std::vector<Stroke>& strokes)
{
    for (const Stroke& stroke : strokes)
        user.key(stroke.key, stroke.held);
}

// A step of the user that keeps what the keys left for the row.
template <typename User>
void look(User& user, KeyState& seen, int32_t list)
{
    user.then(
        [&seen, list] {
            seen = keyState(list);
            return true;
        },
        "look");
}

// The pages and the mode list of the launcher (video and controller tabs):
// a row's keys, the state they leave (the mode list being list 1), the keys
// that end the dialog, its result and the mode's width it starts with.
struct PageKeyCase {
    const char* name;
    std::vector<Stroke> keys;
    KeyState state;
    std::vector<Stroke> end;
    KOVRA_RESULT result;
    uint32_t width;
};

inline std::vector<PageKeyCase> pageKeyCases()
{
    const std::string dialog = "テストゲーム";
    return {
        {"Ctrl+Tab shows the video page", {kNextPage}, {"tabs", 1, 0, false, dialog}, {kEnter}, KOV_OK, 1024},
        {"Ctrl+PageDown twice the controller page", {kPageDown, kPageDown}, {"tabs", 2, -1, false, dialog}, {kEscape},
            KOV_MSW_CLOSED, 0},
        {"Ctrl+PageUp goes round to the last page", {kPageUp}, {"tabs", 2, -1, false, dialog}, {kEscape},
            KOV_MSW_CLOSED, 0},
        {"Right on the focused tabs", {kTab, kRight}, {"tabs", 1, 0, false, dialog}, {kEnter}, KOV_OK, 1024},
        {"Tab reaches the adapter list", {kNextPage, kTab}, {"list 0", 1, 0, false, dialog}, {kEnter}, KOV_OK, 1024},
        {"Down on the mode list chooses the next mode", {kNextPage, kTab, kTab, kDown},
            {"list 1", 1, 1, false, dialog}, {kEnter}, KOV_OK, 800},
        {"Alt+Down opens the mode list, Down moves its mark", {kNextPage, kTab, kTab, kOpenList, kDown, kDown},
            {"list 1", 1, 0, true, dialog}, {kEnter, kEnter}, KOV_OK, 640},
        {"Escape closes the open list alone", {kNextPage, kTab, kTab, kOpenList, kDown, kEscape},
            {"list 1", 1, 0, false, dialog}, {kEnter}, KOV_OK, 1024},
        {"Shift+Tab from the tabs to the cancel button", {kNextPage, kBackTab}, {"キャンセル", 1, 0, false, dialog},
            {kSpace}, KOV_MSW_CLOSED, 0},
    };
}

// What a page row must leave once its run ended with `result`: the row's
// result, nothing the user could not do, every step done, the state the
// keys left, and on a start the mode's width.
inline void expectPageRow(const PageKeyCase& c, KOVRA_RESULT result, const std::vector<std::string>& failures,
    bool finished, const KeyState& seen, const KOVRA_MSW_VIDEO_SETTING& video)
{
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_TRUE(finished);
    EXPECT_EQ(seen, c.state);
    if (c.result == KOV_OK) {
        EXPECT_EQ(video.mode.width, c.width);
    }
}

// The keyboard's setup sub-dialog, opened from the controller page by
// Ctrl+Tab, Tab, Space: a row's keys, the state they leave (the type list
// being list 0), whether a key capture follows, the keys that end both
// dialogs, the launcher's result and the keyboard's type and first key.
// The capture takes every key as the key to assign. Back on the launcher
// the focus is on the keyboard's "設定" again, three Tabs before
// "ゲーム開始".
struct SetupKeyCase {
    const char* name;
    std::vector<Stroke> keys;
    KeyState state;
    bool capture;
    std::vector<Stroke> end;
    KOVRA_RESULT result;
    uint32_t type;
    uint32_t firstKey;
};

inline std::vector<SetupKeyCase> setupKeyCases()
{
    const std::string setup = "キーボードの設定";
    const std::string dialog = "テストゲーム";
    return {
        {"Escape cancels the setup, the focus back on its button", {kEscape}, {"設定", 1, -1, false, dialog}, false,
            {kEscape}, KOV_MSW_CLOSED, 0, 0xCB},
        {"Tab goes from OK to the type list", {kTab, kTab, kTab}, {"list 0", 1, 0, false, setup}, false,
            {kEscape, kTab, kTab, kTab, kEnter}, KOV_OK, 0, 0xCB},
        {"Down chooses the next type, Enter confirms", {kTab, kTab, kTab, kDown}, {"list 0", 1, 1, false, setup},
            false, {kEnter, kTab, kTab, kTab, kEnter}, KOV_OK, 1, 0x1C},
        {"Shift+Tab to the last grid button", {kBackTab}, {"視点", 1, 0, false, setup}, false, {kEscape, kEscape},
            KOV_MSW_CLOSED, 0, 0xCB},
        {"Enter on a grid button opens the capture, which takes no dialog keys",
            {kTab, kTab, kTab, kTab, kEnter, kEscape, kTab, kEnter}, {"none", 1, 0, false, "ボタンの設定"}, true,
            {kBackTab, kBackTab, kBackTab, kEnter, kTab, kTab, kTab, kEnter}, KOV_OK, 0, 0x10},
    };
}

// What a setup row must leave once its run ended with `result`: the row's
// result, nothing the user could not do, every step done, the state the
// keys left, and the keyboard's type and first key.
inline void expectSetupRow(const SetupKeyCase& c, KOVRA_RESULT result, const std::vector<std::string>& failures,
    bool finished, const KeyState& seen, const KOVRA_MSW_INPUT_SETTING& input)
{
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_TRUE(finished);
    EXPECT_EQ(seen, c.state);
    EXPECT_EQ(input.keyboardType, c.type);
    EXPECT_EQ(input.keyboardKeys[0], c.firstKey);
}

} // namespace launcher_test
