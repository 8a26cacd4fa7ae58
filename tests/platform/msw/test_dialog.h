#pragma once

#include "platform/msw/msw_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace msw_test {

// A small dialog built the way the launcher builds its own: a tab control
// with two pages whose controls are the tab control's children (so their
// notifications reach its replaced procedure), a combo box, a check box and
// a read-only edit on the first page, a button that opens a nested modal
// window on the second, and "開始" / "取消" below. It records what reaches
// its procedures.
class TestDialog {
public:
    static constexpr int32_t kUnit = 16;

    // Registers the class "FACEOFF_TEST_DIALOG" once per process.
    static void registerClass();

    // Creates the dialog, runs its loop until WM_QUIT and destroys it:
    // 1 after "開始", 0 otherwise.
    int32_t run();
    // Creates it without running the loop.
    HWND create();

    HWND window = nullptr;
    HWND tab = nullptr;
    HWND combo = nullptr;
    HWND check = nullptr;
    HWND edit = nullptr;
    HWND setup = nullptr;
    HWND start = nullptr;
    HWND cancel = nullptr;

    int32_t result = 0;
    bool compress = false;
    // What the tab control's replaced procedure saw, in order, e.g.
    // "check clicked", "combo data 20".
    std::vector<std::string> tabLog;
    // What the dialog saw: "created", "page 1", "close", "destroy".
    std::vector<std::string> dialogLog;
    // Owner enabled state seen inside the modal window's loop.
    std::vector<bool> ownerEnabledInModal;
    bool modalOpen = false;

private:
    static LRESULT dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT tabProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT modalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onDialog(UINT message, WPARAM wParam, LPARAM lParam);
    void build();
    void showPage(int32_t page);
    void runModal();

    WNDPROC previousTabProcedure_ = nullptr;
};

} // namespace msw_test
