#include "msw_fixture.h"

#include "platform/msw/controls.h"
#include "platform/msw/message_window.h"
#include "platform/msw/msw.h"
#include "platform/msw/synthetic_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

std::u16string textOf(HWND window)
{
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int32_t>(text.size()))));
    return text;
}

// The window system's own message box: the caption is its title, the body
// its text, and its buttons give the answers.
TEST_F(MswSynthetic, TheOwnMessageBoxShowsCaptionAndBodyAndAnswersWithTheButtonClicked)
{
    script->then([] { return textOf(GetActiveWindow()) == u"Controller setting"; }, "see the caption as the title")
        .then([] { return msw::findWindow(WC_STATIC, u"前回使用したコントローラが見つかりませんでした。") != nullptr; },
            "see the body")
        .click(WC_BUTTON, u"OK");
    EXPECT_EQ(msw::runMessageWindow(nullptr, u"Controller setting", u"前回使用したコントローラが見つかりませんでした。",
                  MB_OK | MB_ICONINFORMATION),
        IDOK);
    script->click(WC_BUTTON, u"Yes");
    EXPECT_EQ(msw::runMessageWindow(nullptr, u"種類", u"アナログ？\r\n\r\n(注意)", MB_YESNO), IDYES);
    script->click(WC_BUTTON, u"No");
    EXPECT_EQ(msw::runMessageWindow(nullptr, u"種類", u"アナログ？", MB_YESNO), IDNO);
    script->close(u"種類");
    EXPECT_EQ(msw::runMessageWindow(nullptr, u"種類", u"アナログ？", MB_YESNO), IDNO);
    EXPECT_EQ(failures, Strings{});
    EXPECT_EQ(msw::findWindow(nullptr, nullptr), nullptr);
}

// The keyboard works the box as a dialog's: the first button is the default
// one and starts with the focus, Tab and Shift+Tab move the focus between
// the buttons, Enter and Space press the focused one, Escape answers as the
// close box. The focus then goes back to where it was.
TEST_F(MswSynthetic, TheOwnMessageBoxAnswersFromTheKeyboard)
{
    struct Key {
        WPARAM key;
        bool shift;
    };
    constexpr Key kTab{VK_TAB, false};
    constexpr Key kBackTab{VK_TAB, true};
    constexpr Key kEnter{VK_RETURN, false};
    constexpr Key kSpace{VK_SPACE, false};
    constexpr Key kEscape{VK_ESCAPE, false};
    constexpr Key kLetter{0x41, false};
    struct Case {
        const char* name;
        UINT style;
        std::vector<Key> keys;
        int32_t answer;
    };
    const Case cases[] = {
        {"OK: Enter", MB_OK, {kEnter}, IDOK},
        {"OK: Space", MB_OK, {kSpace}, IDOK},
        {"OK: Escape", MB_OK, {kEscape}, IDOK},
        {"OK: Tab stays on OK, Space", MB_OK, {kTab, kSpace}, IDOK},
        {"Yes/No: Enter", MB_YESNO, {kEnter}, IDYES},
        {"Yes/No: Space", MB_YESNO, {kSpace}, IDYES},
        {"Yes/No: Escape", MB_YESNO, {kEscape}, IDNO},
        {"Yes/No: a letter does nothing, Enter", MB_YESNO, {kLetter, kEnter}, IDYES},
        {"Yes/No: Tab to No, Enter", MB_YESNO, {kTab, kEnter}, IDNO},
        {"Yes/No: Tab to No, Space", MB_YESNO, {kTab, kSpace}, IDNO},
        {"Yes/No: Tab round to Yes, Enter", MB_YESNO, {kTab, kTab, kEnter}, IDYES},
        {"Yes/No: Shift+Tab to No, Enter", MB_YESNO, {kBackTab, kEnter}, IDNO},
        {"Yes/No: Shift+Tab round to Yes, Space", MB_YESNO, {kBackTab, kBackTab, kSpace}, IDYES},
    };
    const HWND owner = CreateWindowExW(0, WC_STATIC, u"主", WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
        nullptr, nullptr);
    const HWND ownerButton = CreateWindowExW(0, WC_BUTTON, u"開始", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80,
        24, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(ownerButton, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(ownerButton);
        script->then([] { return msw::snapshotControl(GetFocus()).defaultButton; }, "see the default button focused");
        for (const Key& key : c.keys)
            script->key(key.key, key.shift);
        EXPECT_EQ(msw::runMessageWindow(owner, u"種類", u"アナログ？", c.style), c.answer);
        EXPECT_EQ(failures, Strings{});
        EXPECT_TRUE(script->finished());
        EXPECT_EQ(GetFocus(), ownerButton);
        failures.clear();
    }
    DestroyWindow(owner);
}

// Modal over its owner, which keeps the state it had: a box over a
// disabled owner (one that a dialog of its own holds) leaves it disabled.
TEST_F(MswSynthetic, TheOwnMessageBoxIsModalAndLeavesItsOwnerAsItWas)
{
    const HWND owner = CreateWindowExW(0, WC_STATIC, u"主", WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
        nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    script->then([&] { return !IsWindowEnabled(owner); }, "see the owner disabled").click(WC_BUTTON, u"OK");
    EXPECT_EQ(msw::runMessageWindow(owner, u"[Err] ", u"壊れた", MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EnableWindow(owner, false);
    script->click(WC_BUTTON, u"OK");
    EXPECT_EQ(msw::runMessageWindow(owner, u"[Err] ", u"壊れた", MB_OK), IDOK);
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(failures, Strings{});
    DestroyWindow(owner);
}

} // namespace
