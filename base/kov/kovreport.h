#pragma once

#include "base/kov/kovformat.h"
#include "base/kov/kovspinlock.h"

#include <array>
#include <cstdint>
#include <span>

// The reporting channel of every layer. A report goes to the sink under the
// report lock, then to the sink's show outside every lock (the platform's
// message box: a box may wait long for its answer, while a lost display's
// end and other threads' log lines need the lock; a program whose hook ends
// the run in order has an error's box kept until it has saved, see
// kovMswSetKeepingErrorBoxes), then to the hook outside every lock. Level 0
// is fatal by contract: the hook does not return for it (the default hook
// ends the process with exit code 1; the game's hook throws). Should a hook
// return from level 0 anyway, the default hook runs after it.
//
// Fatal reports on other threads: the default hook ends the process with
// quick_exit(1) there (at_quick_exit handlers, such as the platform's log
// flush, still run), since running the exit handlers while the main thread
// goes on would tear down state under it. A hook that throws on a worker
// thread has its exception carried to the main thread by the framework's
// thread entry (kovThreadCreate and dbtl::DThread; see
// kovThreadRethrowDeferred).
enum : int32_t {
    KOV_REPORT_ERROR = 0,
    KOV_REPORT_WARNING = 1,
    KOV_REPORT_MESSAGE = 2,
    KOV_REPORT_INFORMATION = 3,
    KOV_REPORT_DEBUG = 4,
};

using KOVRA_REPORT_SINK = void (*)(int32_t level, const char16_t* text);
using KOVRA_REPORT_HOOK = void (*)(int32_t level);

// Units of a formatted report, terminator included.
inline constexpr size_t KOV_REPORT_CAPACITY = 1025;

void kovReportV(int32_t level, const char16_t* format, std::span<const KovFormatArg> args);

template <typename... Args>
void kovReport(int32_t level, const char16_t* format, const Args&... args)
{
    const std::array<KovFormatArg, sizeof...(Args)> packed{KovFormatArg(args)...};
    kovReportV(level, format, packed);
}

void kovReportText(int32_t level, const char16_t* text);

// An error that has already ended the work it belongs to, reported where it
// was caught (an exception that was no report of its own, such as running
// out of memory): the sink gets it at level 0, tagged as every error, and
// the hook does not run, since nothing is left to stop and a hook that
// throws or exits would cut short the catcher's orderly ending.
void kovReportCaughtErrorV(const char16_t* format, std::span<const KovFormatArg> args);

template <typename... Args>
void kovReportCaughtError(const char16_t* format, const Args&... args)
{
    const std::array<KovFormatArg, sizeof...(Args)> packed{KovFormatArg(args)...};
    kovReportCaughtErrorV(format, packed);
}

// Null restores the default sink. `show` (null: none) goes with the sink
// and is replaced with it.
void kovReportSetSink(KOVRA_REPORT_SINK sink, KOVRA_REPORT_SINK show = nullptr);
void kovReportSetHook(KOVRA_REPORT_HOOK hook);

// The recursive lock the sink runs under; writers into the log from other
// layers take it too.
KOVRA_SPINLOCK& kovReportLock();

// Resets lock, sink and hook to their defaults (framework start-up).
void _kovReportReset();

void _kovReportDefaultSink(int32_t level, const char16_t* text);
void _kovReportDefaultHook(int32_t level);

void _kovReportOutOfMemory();

// Returns the pointer; a null pointer is a fatal "Error: Out of memory.".
template <typename T>
T* kovCheckAlloc(T* pointer)
{
    if (!pointer)
        _kovReportOutOfMemory();
    return pointer;
}

bool kovIsMainThread();
