// Framework: the reporting channel (formatting, sink and hook, their defaults) and the main-thread check.

#include "base/kov/kovreport.h"

#include "base/kov/kovutf8.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace {

// One spin lock covers changes of sink, show and hook, and each sink call. kovReportLock also
// hands it out.
KOVRA_SPINLOCK reportLock;
std::atomic<KOVRA_REPORT_SINK> reportSink{_kovReportDefaultSink};
std::atomic<KOVRA_REPORT_SINK> reportShow{nullptr};
std::atomic<KOVRA_REPORT_HOOK> reportHook{_kovReportDefaultHook};

// The sink under the lock, then its show with the lock free.
void sinkAndShow(int32_t level, const char16_t* text)
{
    // The show is read under the same lock as the sink, so both belong to one setting. It is
    // called after the lock is released, so the lock is not held while it runs.
    KOVRA_REPORT_SINK show = nullptr;
    {
        KovSpinLockGuard hold(reportLock);
        reportSink.load()(level, text);
        show = reportShow.load();
    }
    if (show)
        show(level, text);
}

void runHook(int32_t level)
{
    // After any custom hook returns, an error also goes to the default hook, which ends the
    // process, so replacing the hook cannot keep the program running past an error.
    reportHook.load()(level);
    if (level == KOV_REPORT_ERROR)
        _kovReportDefaultHook(level);
}

} // namespace

bool kovIsMainThread()
{
    // On Linux the main thread's thread id equals the process id.
    return gettid() == getpid();
}

void kovReportV(int32_t level, const char16_t* format, std::span<const KovFormatArg> args)
{
    // The message is formatted into a fixed buffer of KOV_REPORT_CAPACITY units on the stack.
    std::array<char16_t, KOV_REPORT_CAPACITY> text;
    kovStrFormatV(text.data(), text.size(), format, args);
    sinkAndShow(level, text.data());
    runHook(level);
}

void kovReportCaughtErrorV(const char16_t* format, std::span<const KovFormatArg> args)
{
    std::array<char16_t, KOV_REPORT_CAPACITY> text;
    kovStrFormatV(text.data(), text.size(), format, args);
    // No hook runs here, so a caught error is recorded without ending the process.
    sinkAndShow(KOV_REPORT_ERROR, text.data());
}

void kovReportText(int32_t level, const char16_t* text)
{
    sinkAndShow(level, text);
    runHook(level);
}

void kovReportSetSink(KOVRA_REPORT_SINK sink, KOVRA_REPORT_SINK show)
{
    KovSpinLockGuard hold(reportLock);
    // A null sink restores the default, and a null show turns showing off.
    reportSink = sink ? sink : _kovReportDefaultSink;
    reportShow = show;
}

void kovReportSetHook(KOVRA_REPORT_HOOK hook)
{
    KovSpinLockGuard hold(reportLock);
    reportHook = hook ? hook : _kovReportDefaultHook;
}

KOVRA_SPINLOCK& kovReportLock()
{
    return reportLock;
}

void _kovReportReset()
{
    // The lock's fields are cleared directly rather than through unlocking, so a lock left held is
    // freed. No other thread may be reporting at the time.
    reportLock.count = 0;
    reportLock.owner.store(0);
    reportLock.state.store(0);
    reportSink = _kovReportDefaultSink;
    reportShow = nullptr;
    reportHook = _kovReportDefaultHook;
}

void _kovReportDefaultSink(int32_t, const char16_t* text)
{
    const std::string line = kovUtf16ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void _kovReportDefaultHook(int32_t level)
{
    if (level != KOV_REPORT_ERROR)
        return;
    if (kovIsMainThread())
        std::exit(1);
    // Off the main thread, quick_exit ends the process without running static destructors or
    // atexit handlers.
    std::quick_exit(1);
}

void _kovReportOutOfMemory()
{
    // Goes through kovReportText so the hook runs, and under the default hook the process ends.
    kovReportText(KOV_REPORT_ERROR, u"Error: Out of memory.");
}
