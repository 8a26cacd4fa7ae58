#pragma once

#include "platform/msw/msw_types.h"
#include "platform/msw/synthetic_backend.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace msw {

// The `nth` (from 0) visible window whose class (without regard to case) and
// text match, either null matching any: top-level windows from the newest, each
// followed by its descendants depth-first in creation order. Null when none.
HWND findWindow(const char16_t* className, const char16_t* text, int32_t nth = 0);

// A user played by a test over the synthetic back end: its steps run one per
// idle of any message loop, in order, so they reach into modal windows that
// earlier steps opened; message boxes take its answers in order. A step
// that cannot be done (no such control, or the control is hidden or
// disabled), a loop that idles after the last step and a message box
// without an answer are reported to `fail` (in code page 932, as all narrow
// text of the tree), and the loops then end.
class SyntheticScript {
public:
    using Failure = std::function<void(const std::string& reason)>;

    SyntheticScript(std::shared_ptr<SyntheticBackend> backend, Failure fail);
    ~SyntheticScript();
    SyntheticScript(const SyntheticScript&) = delete;
    SyntheticScript& operator=(const SyntheticScript&) = delete;

    SyntheticScript& click(const char16_t* className, const char16_t* text, int32_t nth = 0);
    SyntheticScript& choose(const char16_t* className, const char16_t* text, int32_t nth, int32_t item);
    // The close box of the newest top-level window with this title (null:
    // the newest visible one).
    SyntheticScript& close(const char16_t* title = nullptr);
    // A key pressed and released on the active window, with Shift held
    // round it when `shift`.
    SyntheticScript& key(WPARAM key, bool shift = false);
    // A key pressed and released with the `held` keys (Ctrl, Alt, Shift)
    // pressed before it and released after it.
    SyntheticScript& key(WPARAM key, std::vector<WPARAM> held);
    SyntheticScript& advance(uint32_t milliseconds);
    // Any other step; false reports `reason`.
    SyntheticScript& then(std::function<bool()> step, std::string reason);

    SyntheticScript& answer(int32_t answer);

    struct ShownBox {
        HWND owner;
        std::u16string caption;
        std::u16string text;
        uint32_t style;
    };
    const std::vector<ShownBox>& boxes() const { return boxes_; }
    // Every step ran and every answer was taken.
    bool finished() const { return steps_.empty() && answers_.empty(); }

private:
    struct Step {
        std::function<bool()> run;
        std::string reason;
    };
    bool idle();
    void report(const std::string& reason);
    static int32_t showBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style);

    std::shared_ptr<SyntheticBackend> backend_;
    Failure fail_;
    std::deque<Step> steps_;
    std::deque<int32_t> answers_;
    std::vector<ShownBox> boxes_;
    bool failed_ = false;
};

} // namespace msw
