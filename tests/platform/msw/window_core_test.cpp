/*
 * Tests the window core on the synthetic fixture: class lookup, creation and destruction order,
 * refusal of dead handles, procedure replacement, virtual-time timers, queue order, activation,
 * geometry with text conversion, and scripted message boxes. recordingProcedure appends one line
 * per message it handles to the shared events vector, which SetUp clears, so each test compares
 * whole sequences. The fixture's backend moves virtual time with advance, its script queues steps
 * run while GetMessageW waits and answers for message boxes, and failures collects what the script
 * could not answer.
 */
#include "msw_fixture.h"

#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace {

// Shared by all tests of this file and cleared in SetUp.
std::vector<std::string> events;

// The window's text, which these tests keep to ASCII.
std::string name(HWND window)
{
    char16_t text[32]{};
    GetWindowTextW(window, text, 32);
    // Each UTF-16 unit is narrowed to one char, which holds for ASCII texts; texts past 31 units
    // are cut.
    return std::string(text, text + std::char_traits<char16_t>::length(text));
}

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        events.push_back("create " + name(window) + " param " + std::to_string(reinterpret_cast<intptr_t>(create->lpCreateParams)));
        // Returning -1 from WM_CREATE is what refuses the creation; a creation parameter of -1
        // asks for it.
        return reinterpret_cast<intptr_t>(create->lpCreateParams) == -1 ? -1 : 0;
    }
    case WM_DESTROY:
        events.push_back("destroy " + name(window));
        return 0;
    case WM_NCDESTROY:
        events.push_back("ncdestroy " + name(window));
        return 0;
    case WM_TIMER:
        events.push_back("timer " + std::to_string(wParam));
        return 0;
    case WM_USER:
        events.push_back("user " + std::to_string(wParam));
        // Doubling wParam lets tests see the procedure's result through SendMessageW: WM_USER with
        // 3 gives 6.
        return static_cast<LRESULT>(wParam) * 2;
    case WM_ACTIVATE:
        events.push_back(std::string(LOWORD(wParam) == WA_INACTIVE ? "inactive " : "active ") + name(window));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

class MswCore : public MswSynthetic {
protected:
    void SetUp() override
    {
        MswSynthetic::SetUp();
        events.clear();
        // SetUp runs for each test but registration happens once per process; each test still
        // asserts the stored outcome.
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = recordingProcedure;
            windowClass.lpszClassName = u"FACEOFF_TEST_RECORDING";
            return RegisterClassExW(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
    }

    static HWND make(const char16_t* text, HWND parent = nullptr, intptr_t param = 0, DWORD style = 0)
    {
        // WS_CHILD is added only for a parent without WS_POPUP; a popup keeps the parent as its
        // owner. Each window is 100 by 50 at the origin.
        return CreateWindowExW(0, u"FACEOFF_TEST_RECORDING", text, style | (parent && (style & WS_POPUP) == 0 ? WS_CHILD : 0),
            0, 0, 100, 50, parent, nullptr, nullptr, reinterpret_cast<void*>(param));
    }

    static void pumpPending()
    {
        MSG message{};
        // Dispatches all that is already queued without waiting.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
};

TEST_F(MswCore, ClassesAreFoundWithoutRegardToCaseAndRegisteredOnce)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = u"faceoff_test_recording";
    // Registration fails for a name differing only in case, and for a name that clashes with the
    // built-in button class.
    EXPECT_EQ(RegisterClassExW(&windowClass), 0);
    windowClass.lpszClassName = u"button";
    EXPECT_EQ(RegisterClassExW(&windowClass), 0);
    EXPECT_NE(CreateWindowExW(0, u"faceoff_TEST_recording", u"a", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"NO_SUCH_CLASS", u"a", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(MswCore, CreationParameterReachesWmCreateAndMinusOneUndoesTheWindow)
{
    const HWND window = make(u"w", nullptr, 42);
    ASSERT_NE(window, nullptr);
    // The refused window still gets WM_DESTROY and WM_NCDESTROY after WM_CREATE returns -1, and
    // creation yields null.
    EXPECT_EQ(make(u"refused", nullptr, -1), nullptr);
    EXPECT_EQ(events, (Strings{"create w param 42", "create refused param -1", "destroy refused", "ncdestroy refused"}));
    // A child needs a live parent.
    EXPECT_EQ(CreateWindowExW(0, WC_STATIC, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    DestroyWindow(window);
}

TEST_F(MswCore, DestroyGoesParentFirstThenChildrenFirstAndTakesOwnedWindows)
{
    const HWND parent = make(u"p");
    const HWND child = make(u"c", parent);
    make(u"g", child);
    const HWND owned = make(u"o", parent, 0, WS_POPUP);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    events.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // Owned windows go first; then WM_DESTROY runs parent before children and WM_NCDESTROY
    // children before parent.
    EXPECT_EQ(events, (Strings{"destroy o", "ncdestroy o", "destroy p", "destroy c", "destroy g", "ncdestroy g",
                          "ncdestroy c", "ncdestroy p"}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(MswCore, HandlesOfDestroyedWindowsAreRefused)
{
    const HWND window = make(u"gone");
    // A queued post and a running timer are set up before destruction so the test can show both
    // are dropped.
    ASSERT_TRUE(PostMessageW(window, WM_USER, 1, 0));
    ASSERT_TRUE(SetTimer(window, 7, 10, nullptr));
    ASSERT_TRUE(DestroyWindow(window));
    // Clears the destroy lines so the checks below prove nothing more reaches the procedure.
    events.clear();

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(SendMessageW(window, WM_USER, 3, 0), 0);
    EXPECT_FALSE(PostMessageW(window, WM_USER, 2, 0));
    EXPECT_FALSE(SetWindowTextW(window, u"x"));
    EXPECT_EQ(SetWindowLongPtrW(window, GWL_USERDATA, 5), 0);
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_EQ(SetTimer(window, 8, 10, nullptr), 0u);
    RECT rect{};
    EXPECT_FALSE(GetClientRect(window, &rect));
    // An invalid window filter makes GetMessageW return -1, which a "> 0" loop treats as its end.
    EXPECT_EQ(GetMessageW(nullptr, window, 0, 0), -1);
    EXPECT_EQ(CreateWindowExW(0, WC_STATIC, u"", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr, nullptr), nullptr);

    // The message posted before the end is dropped, the timer gone; a new
    // window in the freed slot has a handle of its own.
    backend->advance(100);
    pumpPending();
    EXPECT_EQ(events, Strings{});
    const HWND next = make(u"next");
    // The new window gets a fresh handle, so the stale one stays refused while the new one answers
    // 6.
    EXPECT_NE(next, window);
    EXPECT_EQ(SendMessageW(window, WM_USER, 3, 0), 0);
    EXPECT_EQ(SendMessageW(next, WM_USER, 3, 0), 6);
    // Forged handles: null, HWND_TOPMOST, far past the table.
    for (HWND forged : {HWND{}, HWND_TOPMOST, reinterpret_cast<HWND>(uintptr_t{0x7FFFFFFF})})
        EXPECT_FALSE(IsWindow(forged));
    DestroyWindow(next);
}

TEST_F(MswCore, ReplacedProcedureCallsThroughToThePreviousOne)
{
    // Static so the captureless lambda, turned into a function pointer by unary plus, can reach
    // it.
    static WNDPROC previous = nullptr;
    const HWND window = make(u"w");
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWL_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_USER && wParam == 0)
                return 99;
            // wParam 0 is answered with 99 without reaching recordingProcedure; otherwise wParam
            // is raised by one, so sending 4 logs "user 5" and returns 10.
            return CallWindowProcW(previous, w, message, wParam + 1, lParam);
        })));
    EXPECT_EQ(previous, &recordingProcedure);
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 99);
    EXPECT_EQ(SendMessageW(window, WM_USER, 4, 0), 10);
    EXPECT_EQ(events.back(), "user 5");
    DestroyWindow(window);
}

TEST_F(MswCore, TimersFireOnlyAsVirtualTimePasses)
{
    const HWND window = make(u"w");
    ASSERT_TRUE(SetTimer(window, 12345, 100, nullptr));
    ASSERT_TRUE(SetTimer(window, 2, 250, nullptr));
    pumpPending();
    // At 99 ms neither timer is due; one more millisecond brings the 100 ms one.
    backend->advance(99);
    pumpPending();
    EXPECT_EQ(events, Strings{"create w param 0"});
    backend->advance(1);
    pumpPending();
    EXPECT_EQ(events.back(), "timer 12345");
    // A late timer fires once, not once per missed interval.
    events.clear();
    // At 550 ms the 100 ms timer missed several intervals and the 250 ms one more than one, yet
    // each fires once.
    backend->advance(450);
    pumpPending();
    EXPECT_EQ(events, (Strings{"timer 12345", "timer 2"}));
    EXPECT_TRUE(KillTimer(window, 12345));
    // The second kill fails because the timer no longer exists.
    EXPECT_FALSE(KillTimer(window, 12345));
    events.clear();
    backend->advance(1000);
    pumpPending();
    EXPECT_EQ(events, Strings{"timer 2"});
    DestroyWindow(window);
}

TEST_F(MswCore, GetMessageWaitsForATimerThroughTheIdleHook)
{
    const HWND window = make(u"w");
    SetTimer(window, 1, 100, nullptr);
    // The two 60 ms steps run while GetMessageW waits; the message is stamped 120, the clock after
    // both, not the 100 at which it fell due.
    script->advance(60).advance(60);
    MSG message{};
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.time, 120u);
    EXPECT_TRUE(script->finished());
    DestroyWindow(window);
}

TEST_F(MswCore, QueueOrderIsPostedThenQuitThenTimersAndQuitEndsTheInnermostLoopOnly)
{
    const HWND window = make(u"w");
    // The timer is already due and the quit posted before WM_USER, yet WM_USER comes first: posted
    // messages, then quit, then timers.
    SetTimer(window, 1, 10, nullptr);
    backend->advance(10);
    PostQuitMessage(3);
    PostMessageW(window, WM_USER, 1, 0);
    MSG message{};
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER);
    // GetMessageW returns 0 for WM_QUIT, with the exit code in wParam.
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_TIMER);

    // An inner loop's quit leaves the outer loop running.
    int innerRuns = 0;
    // The step runs while the outer GetMessageW waits: the inner loop takes its own quit and ends,
    // then the post it makes is what the outer call returns.
    script->then(
        [&] {
            ++innerRuns;
            PostQuitMessage(0);
            MSG inner{};
            while (GetMessageW(&inner, nullptr, 0, 0) > 0)
                DispatchMessageW(&inner);
            return PostMessageW(window, WM_USER, 9, 0);
        },
        "run an inner loop");
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.wParam, 9u);
    EXPECT_EQ(innerRuns, 1);
    DestroyWindow(window);
}

TEST_F(MswCore, PeekWithoutRemovingLeavesTheMessage)
{
    const HWND window = make(u"w");
    PostMessageW(window, WM_USER, 1, 0);
    MSG message{};
    // PM_NOREMOVE leaves the message for the filtered PM_REMOVE, after which the queue is empty.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(window);
}

TEST_F(MswCore, ActivationAndEnabledStateReachTheProcedure)
{
    const HWND first = make(u"a");
    const HWND second = make(u"b");
    events.clear();
    ShowWindow(first, SW_SHOW);
    ShowWindow(second, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(SetActiveWindow(first), second);
    // Showing each window activates it, deactivating the one before; SetActiveWindow returns the
    // previous active window.
    EXPECT_EQ(events, (Strings{"active a", "inactive a", "active b", "inactive b", "active a"}));
    // EnableWindow returns whether the window was disabled before the call: false while it was
    // enabled, true after disabling it.
    EXPECT_FALSE(EnableWindow(first, false));
    EXPECT_TRUE(EnableWindow(first, true));
    EXPECT_TRUE(IsWindowEnabled(first));
    DestroyWindow(first);
    DestroyWindow(second);
    // With both destroyed no window stays active.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(MswCore, TextGeometryAndNarrowText)
{
    RECT outer{0, 0, 300, 200};
    AdjustWindowRect(&outer, WS_CAPTION | WS_SYSMENU, false);
    // The outer rectangle grows by the dialog frame on each side and by the caption on top.
    EXPECT_EQ(outer.left, -GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(outer.top, -GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYCAPTION));
    const HWND window = CreateWindowExW(0, u"FACEOFF_TEST_RECORDING", u"題名", WS_CAPTION | WS_SYSMENU, 10, 20,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    const HWND label = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD, 5, 6, 50, 10, window, nullptr, nullptr, nullptr);
    RECT screen{};
    ASSERT_TRUE(GetWindowRect(label, &screen));
    // A child's screen position is the window's origin plus the frame (-outer.left) plus the
    // child's own offset: 10 + frame + 5.
    EXPECT_EQ(screen.left, 10 - outer.left + 5);
    EXPECT_EQ(screen.top, 20 - outer.top + 6);

    // The narrow text is converted to two UTF-16 units on the way in.
    ASSERT_TRUE(SendMessageA(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("表示")));
    char16_t wide[8]{};
    EXPECT_EQ(GetWindowTextW(label, wide, 8), 2);
    EXPECT_EQ(std::u16string(wide), u"表示");
    // A narrow read never splits a double-byte character: 4 bytes need 5.
    char narrow[5]{};
    EXPECT_EQ(SendMessageA(label, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(narrow)), 2);
    EXPECT_EQ(std::string(narrow), "表");
    // A two-unit buffer holds one character and the terminator.
    EXPECT_EQ(GetWindowTextW(label, wide, 2), 1);
    DestroyWindow(window);
}

TEST_F(MswCore, MessageBoxesTakeTheScriptedAnswers)
{
    // Answers are taken in order; the third box has none, still returns IDOK, and adds a line to
    // failures.
    script->answer(IDNO).answer(IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, u"アナログ？", u"種類", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"もう一度", u"種類", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, u"三度目", u"情報", MB_OK | MB_ICONINFORMATION), IDOK);
    // Every box shown is recorded, including the unanswered one.
    ASSERT_EQ(script->boxes().size(), 3u);
    EXPECT_EQ(script->boxes()[0].caption, u"種類");
    EXPECT_EQ(script->boxes()[2].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(failures, Strings{"a message box \"三度目\" has no scripted answer"});
}

} // namespace
