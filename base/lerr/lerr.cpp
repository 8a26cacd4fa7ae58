#include "base/lerr/lerr.h"

#include "base/dbtl/ddebug.h"
#include "base/dbtl/dpath.h"
#include "base/kov/kovmsw.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"
#include "base/text/sjis.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr std::size_t kMessageSize = 2072;
constexpr char kCaption[] = "Code:ZQ";
// The log's tags of the levels, the same as the framework reports carry.
constexpr char kFatalTag[] = "[Err] ";
constexpr char kWarningTag[] = "[Warn] ";

// The framework's message box, which the platform replaces by a real one
// (standard error in headless runs).
void ShowThroughFramework(const char* text, const char* caption)
{
    kovMswShowMessageBox(text::sjisToUtf16(caption).c_str(), text::sjisToUtf16(text).c_str());
}

// The module's state, made on first use and never destroyed, so reports from
// destructors at exit stay safe.
struct ErrorState {
    std::recursive_mutex lock;
    std::uint32_t mode = L3D_ERRMODE_SHOW;
    std::uint32_t threshold = 2;
    LErrMessageBoxHook messageBox = &ShowThroughFramework;
};

ErrorState& State()
{
    static ErrorState* const state = new ErrorState;
    return *state;
}

// Texts are kept to kMessageSize - 1 bytes; a longer one is cut on a
// character boundary, never between a lead byte and its trail byte.
std::string Format(const char* format, va_list arguments)
{
    va_list again;
    va_copy(again, arguments);
    char buffer[kMessageSize];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    std::string text;
    if (length >= static_cast<int>(sizeof buffer)) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
        text.resize(text::sjisCutLength(text, kMessageSize - 1));
    } else if (length >= 0) {
        text = buffer;
    }
    va_end(again);
    return text;
}

// A kept box, shown through the hook installed when the kept boxes are
// shown.
void ShowKept(const std::string& text)
{
    ErrorState& state = State();
    LErrMessageBoxHook show = nullptr;
    {
        std::lock_guard hold(state.lock);
        show = state.messageBox;
    }
    show(text.c_str(), kCaption);
}

} // namespace

void _lLogOutput(const char* text, std::uint32_t level)
{
    ErrorState& state = State();
    std::lock_guard hold(state.lock);
    if (level > state.threshold)
        return;
    dbtl::DDebug& debug = dbtl::DDebug::Global();
    if (text)
        debug.Print(text);
    debug.Print("\n");
}

void _lErrOutput(const char* text, const char* logTag)
{
    ErrorState& state = State();
    LErrMessageBoxHook show = nullptr;
    {
        std::lock_guard hold(state.lock);
        _lLogOutput((std::string(logTag) + text).c_str(), 0);
        if (state.mode & L3D_ERRMODE_SHOW)
            show = state.messageBox;
        if (state.mode & L3D_ERRMODE_DEFER)
            kovMswKeepBox(&state, [copy = std::string(text)] { ShowKept(copy); });
    }
    // Outside the lock: a box waits for its answer, while other threads'
    // log lines need the lock.
    if (show)
        show(text, kCaption);
}

void lErrThrow()
{
    throw LExceptGame();
}

void lErrFatal(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = Format(format, arguments);
    va_end(arguments);
    _lErrOutput(text.c_str(), kFatalTag);
    lErrThrow();
}

void lErrWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = Format(format, arguments);
    va_end(arguments);
    _lErrOutput(text.c_str(), kWarningTag);
}

void lLog(std::uint32_t level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = Format(format, arguments);
    va_end(arguments);
    _lLogOutput(text.c_str(), level);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void lErrFatalFile(const char* format, int pack, const char* name)
{
    char path[dbtl::kPathSize];
    lfmGetPackFileName(pack, path, name);
    lErrFatal(format, path);
}

void lLogFile(std::uint32_t level, const char* format, int pack, const char* name)
{
    char path[dbtl::kPathSize];
    lfmGetPackFileName(pack, path, name);
    lLog(level, format, path);
}
#pragma GCC diagnostic pop

void lErrTerm()
{
    kovMswForgetKeptBoxes(&State());
}

void lErrSetMode(std::uint32_t mode)
{
    ErrorState& state = State();
    std::lock_guard hold(state.lock);
    state.mode = mode;
}

std::uint32_t lErrGetMode()
{
    ErrorState& state = State();
    std::lock_guard hold(state.lock);
    return state.mode;
}

void lLogSetThreshold(std::uint32_t threshold)
{
    ErrorState& state = State();
    std::lock_guard hold(state.lock);
    state.threshold = threshold;
}

std::uint32_t lLogGetThreshold()
{
    ErrorState& state = State();
    std::lock_guard hold(state.lock);
    return state.threshold;
}

void lErrSetMessageBoxHook(LErrMessageBoxHook hook)
{
    ErrorState& state = State();
    std::lock_guard hold(state.lock);
    state.messageBox = hook ? hook : &ShowThroughFramework;
}
