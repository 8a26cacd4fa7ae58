#pragma once

#include "base/dbtl/ddebug.h"
#include "base/lerr/lerr.h"
#include "fake_override.h"

#include <string>
#include <vector>

// The threshold the game's start sets for the log: a line of a higher level
// never reaches the game's log.
inline constexpr std::uint32_t kGameLogThreshold = 0;

// Captures the engine's message boxes and the debug log for one test, and
// restores the error module's settings afterwards.
class ErrorCapture {
public:
    ErrorCapture()
    {
        boxes().clear();
        lErrSetMessageBoxHook(&Record);
        log.Create();
        dbtl::DDebug& debug = dbtl::DDebug::Global();
        debug.Close();
        debug.Stream().OpenOverride("log", log);
        debug.SetEnabled(true);
        mode = lErrGetMode();
        threshold = lLogGetThreshold();
    }
    ~ErrorCapture()
    {
        dbtl::DDebug::Global().Close();
        lErrSetMessageBoxHook(nullptr);
        lErrTerm();
        lErrSetMode(mode);
        lLogSetThreshold(threshold);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    static std::vector<std::string>& boxes()
    {
        static std::vector<std::string> shown;
        return shown;
    }

    std::string LogText() const { return log->bytes; }

    dbtl::rcptr<FakeOverride> log;

private:
    static void Record(const char* text, const char* caption)
    {
        boxes().push_back(std::string(caption) + ": " + text);
    }

    std::uint32_t mode;
    std::uint32_t threshold;
};
