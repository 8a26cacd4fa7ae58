// Window system: ending the process at once when the connection to the display is gone.

#include "platform/msw/lost_display.h"

#include "base/kov/kovmsw.h"
#include "base/kov/kovutf8.h"

#include <atomic>
#include <string>

#include <unistd.h>

namespace msw {

namespace {

std::atomic<void (*)()> lostDisplayRescue{nullptr};

} // namespace

void setLostDisplayRescue(void (*rescue)())
{
    lostDisplayRescue = rescue;
}

void endForLostDisplay()
{
    // Xlib calls this again should anything below still ask the display.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        _exit(1);
    // A box (of a line the log could not take, of what the rescue reports)
    // would ask the display that is gone.
    kovMswSetMessageBox(nullptr);
    const std::u16string text = u"Error: [msw::endForLostDisplay] ディスプレイとの接続が切れたため終了します。";
    _kovMswLogWrite(u"[Err] " + text + u"\r\n");
    const std::string line = kovUtf16ToUtf8(text) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    if (void (*rescue)() = lostDisplayRescue.load()) {
        try {
            rescue();
        } catch (...) {
        }
    }
    kovMswShowKeptBoxes(); // the boxes that waited for the save, as lines now
    _kovMswLogFlush();
    _exit(1);
}

} // namespace msw
