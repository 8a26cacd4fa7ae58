// Window system: ending the process at once when the connection to the display is gone.

#include "platform/msw/lost_display.h"

#include "base/kov/kovmsw.h"
#include "base/kov/kovutf8.h"

#include <string>

#include <unistd.h>

namespace msw {

void endForLostDisplay()
{
    const std::u16string text = u"Error: [msw::endForLostDisplay] ディスプレイとの接続が切れたため終了します。";
    _kovMswLogWrite(u"[Err] " + text + u"\r\n");
    _kovMswLogFlush();
    const std::string line = kovUtf16ToUtf8(text) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    _exit(1);
}

} // namespace msw
