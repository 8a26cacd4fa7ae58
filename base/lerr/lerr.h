#pragma once

#include "base/lerr/lexcept_game.h"

#include <cstdint>

// Error reporting and log of the 3D engine and the layers below it. Messages
// are Shift-JIS and begin with a tag in square brackets naming the reporting
// class and method.

// Mode bits: show each error in a message box at once, or keep it among the
// framework's kept boxes (kovMswKeepBox), which the program shows once it
// has saved (kovMswShowKeptBoxes).
constexpr std::uint32_t L3D_ERRMODE_SHOW = 1;
constexpr std::uint32_t L3D_ERRMODE_DEFER = 2;

// Formats the text (longer texts are cut to 2071 bytes, on a character
// boundary), reports, then throws LExceptGame.
[[noreturn]] void lErrFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same report without the throw.
void lErrWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// lErrFatal with the pack path of a file as the format's one "%s".
[[noreturn]] void lErrFatalFile(const char* format, int pack, const char* name);
// A log line, written when its level is at most the threshold.
void lLog(std::uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void lLogFile(std::uint32_t level, const char* format, int pack, const char* name);
[[noreturn]] void lErrThrow();

void _lLogOutput(const char* text, std::uint32_t level);
// Logs the text behind `logTag` and shows or keeps it bare.
void _lErrOutput(const char* text, const char* logTag);

// Forgets the module's kept boxes that are not shown yet.
void lErrTerm();

void lErrSetMode(std::uint32_t mode);
std::uint32_t lErrGetMode();
void lLogSetThreshold(std::uint32_t threshold);
std::uint32_t lLogGetThreshold();

// Where message boxes go. The default shows them through the framework's
// message box (kovMswShowMessageBox), so the one the platform installs there
// serves this module too. A null hook restores the default.
using LErrMessageBoxHook = void (*)(const char* text, const char* caption);
void lErrSetMessageBoxHook(LErrMessageBoxHook hook);
