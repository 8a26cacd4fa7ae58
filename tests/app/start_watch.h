#pragma once

// A test's acts at points of the program's start, made through the hooks
// the start already has: the platform it starts (registered with
// kovMswSetPlatform, which appInit keeps), here the program's own with a
// step after it, and a window of the test's own, made once the platform is
// up and active until the main window comes and takes its place.
#include "game/system/system.h"
#include "platform/msw/msw.h"
#include "platform/msw/platform_startup.h"

#include <csignal>

namespace apptest {

struct StartActs {
    // Once the platform is up (its session signals watched) and the launcher
    // is yet to run.
    void (*platformUp)() = nullptr;
    // As the main window is shown, after the launcher closed and before the
    // window is the main one.
    void (*mainWindowComes)() = nullptr;
};

// While it lives, the runs started have the acts, and the test's window
// raises SIGTERM at a posted WM_USER: posted once the platform is up, that
// is dispatched inside the launcher's loop.
class StartWatch {
public:
    explicit StartWatch(StartActs acts)
    {
        state() = State{acts, nullptr, false};
        kovMswSetPlatform(&platform);
    }
    ~StartWatch() { kovMswSetPlatform(nullptr); }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

    static HWND window() { return state().window; }
    // Whether the main window's coming was seen.
    static bool mainWindowCame() { return state().mainWindowCame; }

private:
    struct State {
        StartActs acts;
        HWND window;
        bool mainWindowCame;
    };

    static State& state()
    {
        static State held{};
        return held;
    }

    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_USER)
            std::raise(SIGTERM);
        // Only the main window comes once the System exists; the launcher's
        // windows come before it.
        if (message == WM_ACTIVATE && wParam == WA_INACTIVE && gSystem && !state().mainWindowCame) {
            state().mainWindowCame = true;
            if (state().acts.mainWindowComes)
                state().acts.mainWindowComes();
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static void init()
    {
        kovMswSdlPlatform()->init();
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.lpszClassName = u"FACEOFF_TEST_START_WATCH";
        RegisterClassExW(&windowClass);
        state().window =
            CreateWindowExW(0, u"FACEOFF_TEST_START_WATCH", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetActiveWindow(state().window);
        if (state().acts.platformUp)
            state().acts.platformUp();
    }

    static void term()
    {
        DestroyWindow(state().window);
        state().window = nullptr;
        UnregisterClassW(u"FACEOFF_TEST_START_WATCH", nullptr);
        kovMswSdlPlatform()->term();
    }

    static constexpr KOVRA_MSW_PLATFORM platform{init, term};
};

} // namespace apptest
