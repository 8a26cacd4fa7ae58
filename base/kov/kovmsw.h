#pragma once

#include "base/kov/kovresult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct KOVRA_FILE;

// The platform side of reporting: a log file under "//<localappdata>/"
// named after the program, and message boxes for errors and warnings.

// Reports above this level are not written to the log (default 2).
extern std::atomic<int32_t> kovLogLevel;

// The platform's main window while it exists (the owner of message boxes).
extern std::atomic<void*> kovMswMainWindow;

// Message-box styles and answers, with the platform's values.
inline constexpr uint32_t KOV_MSW_BOX_OK = 0x0;
inline constexpr uint32_t KOV_MSW_BOX_YESNO = 0x4;
inline constexpr uint32_t KOV_MSW_BOX_BUTTONS = 0xF; // the bits that choose the buttons
inline constexpr int32_t KOV_MSW_ANSWER_OK = 1;
inline constexpr int32_t KOV_MSW_ANSWER_YES = 6;
inline constexpr int32_t KOV_MSW_ANSWER_NO = 7;

// Shows a message box of a style (its buttons, plus icon bits) and returns
// the answer: KOV_MSW_ANSWER_OK for an OK box, KOV_MSW_ANSWER_YES or
// KOV_MSW_ANSWER_NO for a Yes/No box. The default is kovMswTextMessageBox
// (runs without a display); the platform installs its interactive one,
// tests a scripted one.
using KOVRA_MESSAGE_BOX = int32_t (*)(void* owner, const char16_t* caption, const char16_t* body, uint32_t style);
void kovMswSetMessageBox(KOVRA_MESSAGE_BOX show); // null restores the default
KOVRA_MESSAGE_BOX kovMswGetMessageBox();
// The message box as one line of text: "caption: body", the caption without
// its trailing blanks; the bare body when the caption is empty.
std::u16string kovMswMessageBoxLine(const char16_t* caption, const char16_t* body);
// The message box without a display: its line on standard error, answered
// with the first button.
int32_t kovMswTextMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style);
// Shows an OK message box through the installed one, owned by the main
// window: the box of a report or an engine error, whose text is logged by
// its own path. Every message box of the program goes through the
// installed one.
void kovMswShowMessageBox(const char16_t* caption, const char16_t* body);
// Shows a message box of `style` owned by `owner` and returns its answer.
// Its line goes to the log first (as "[Mes] caption: body"), whichever box
// is installed.
int32_t kovMswAskMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style);

// Boxes kept for the end of the run. A box shown from inside the run holds
// the run, and the parameter file's save after it, until somebody answers
// it. A program whose errors end the run in order (the game: its report
// hook throws, and the run saves before it ends) keeps their boxes and
// shows them once it has saved. Every module keeps into this one list, from
// any thread, so the boxes are shown in the order they were raised.
//
// While kept, the box of an error report (level 0) waits in the list; its
// log line is written at once, and the boxes of warnings and of a line the
// log could not take are shown at once as ever. _kovMswTerm (also run at
// exit) shows what is still kept and stops keeping.
void kovMswSetKeepingErrorBoxes(bool keep);
bool kovMswIsKeepingErrorBoxes();
// Keeps a box of another module's: `show` shows it when the kept boxes are
// shown. `owner` names the module for kovMswForgetKeptBoxes; a box kept
// with none (the boxes of reports) is never forgotten, only shown.
void kovMswKeepBox(const void* owner, std::function<void()> show);
// Shows the kept boxes in order, also those kept while they are shown. Each
// leaves the list before it is shown, so a way out taken inside a box (a
// lost display's end, which shows the rest as lines) shows none twice.
void kovMswShowKeptBoxes();
// Forgets the boxes `owner` (not null) kept that are not shown yet.
void kovMswForgetKeptBoxes(const void* owner);

// The start-up and shut-down of the platform layer proper (libraries,
// launcher, window, video pools), which lives above this library and
// registers itself here: _kovMswInit calls `init` once the log is set up,
// _kovMswTerm calls `term` last.
struct KOVRA_MSW_PLATFORM {
    void (*init)();
    void (*term)();
};
void kovMswSetPlatform(const KOVRA_MSW_PLATFORM* platform);
const KOVRA_MSW_PLATFORM* kovMswGetPlatform();

// Platform start-up: creates the app-data directories, installs the
// platform sink, reads the ini section "debug" ("level", "file") and opens
// the log file (or settles the one _kovMswLogOpen opened). Each runs once;
// _kovMswTerm, also registered with atexit, closes the log in any case.
void _kovMswInit();
void _kovMswTerm();

// Installs the platform sink and opens the log where the settings known now
// put it, before anything that can fail has run; the lines it gets move
// with it when the application subdirectory set later gives the log
// another place (the first log is removed once the new one is open, and
// kept, with every line, when the new place cannot be written; in a folder
// that takes no locks, also when other copies added lines to it).
void _kovMswLogOpen();
// Opens the log at its final place (moving an early one) and stops keeping
// its lines in memory.
void _kovMswLogSettle();
void _kovMswLogClose();
// Whether the log was opened (early or settled) since the last close.
bool _kovMswLogInUse();
// Whether lines of the last run's log were lost: a wanted log that could
// be opened nowhere, or a line that could not be written (a full disk).
// Holds after the close, until a log is opened again.
bool _kovMswLogLostLines();
// Writes a finished line (with its line end) through to the log, if open;
// nothing while the log is not in use. The first line that cannot be
// written is told in a message box, once the report lock is free.
void _kovMswLogWrite(const std::u16string& line);
// The same for a writer that holds the report lock (the report sink): the
// box of a failed line waits for _kovMswLogTellFailure.
void _kovMswLogWriteLine(const std::u16string& line);
// Shows the box of a failed line not told yet; call it without the report
// lock.
void _kovMswLogTellFailure();

// The platform's report sink (the log line, under the report lock) and its
// show (the message box of an error or warning, outside it; an error's is
// kept while kovMswIsKeepingErrorBoxes()), installed together:
// kovReportSetSink(_kovMswReportSink, _kovMswReportShow).
void _kovMswReportSink(int32_t level, const char16_t* text);
void _kovMswReportShow(int32_t level, const char16_t* text);

// "//<localappdata>/" + the program's file name with its extension replaced.
inline constexpr size_t KOV_MSW_PATH_CAPACITY = 260;
void _kovMswGetAppDataPath(char16_t* output, const char16_t* extension);
// The operating-system path of the program's ini file, whole however long
// the data folder's path is.
std::u16string _kovMswConfigGetIniPath();
// The operating-system path of a virtual one, however long.
std::u16string _kovMswOsPath(const char16_t* path);

// 1 (also without a log file), or the error of the flush (kovFileFlush).
// Lines are written through; this is for writers of the log file itself.
KOVRA_RESULT _kovMswLogFlush();
// The open log file or null (also while the log is shared, in a folder
// that takes no locks); write to it under the report lock.
KOVRA_FILE* _kovMswLogFile();
