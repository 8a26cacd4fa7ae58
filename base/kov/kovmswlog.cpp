// The log file of the platform sink. It is opened before anything else of
// the start-up can fail, at the place the settings known then give; when
// the application subdirectory is set later, the lines written so far move
// with it to the log's final place. Every line is written through, so a
// kill or a crash keeps the lines that explain it.
//
// A log that cannot be opened at its place, or a line that cannot be
// written to it (a full disk), is told once, in a message box (standard
// error without a display), naming the log; a run that lost lines so says
// through _kovMswLogLostLines.
//
// Copies of the program running at once share the log's place. Each holds
// an advisory lock on the log it writes; a copy that finds the log taken
// writes the next free one ("faceoff.2.log", "faceoff.3.log", ...) instead
// of truncating the other copy's. Where the folder takes no locks (a
// network file system whose lock manager does not answer, or one without
// locks) the log is written unlocked, as it would be alone, and a line
// says so once a run: copies there share one log, and the saves there
// leave what killed saves left.

#include "base/kov/kovmsw.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovini.h"
#include "base/kov/kovpath.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovtempfile.h"

#include <array>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many copies at once get a log of their own.
constexpr int kLogCopies = 9;
// lockLog: the log is another copy's; it cannot be locked (it is opened
// unlocked, as it would be alone); its folder takes no locks (the same,
// and the run says so).
constexpr int kTaken = -1;
constexpr int kUnlockable = -2;
constexpr int kNoLocks = -3;

KOVRA_FILE* logFile = nullptr;
// The operating-system path of the open log: the virtual one stays the same
// when the application subdirectory changes where it leads. `logPlace` is
// the path the log was wanted at, `logPath` the copy's own log there.
std::u16string logPlace;
std::u16string logPath;
int logLock = kUnlockable;
// Until the log's place is settled, what it holds, to be written again
// where it moves.
bool settled = false;
std::u16string written;
// Set from the first open to the close: the platform sink is installed.
bool inUse = false;
// Lines of this run that did not reach a log, and whether a failed write
// was told; both hold past the close, until the next run opens a log.
bool lostLines = false;
bool writeFailureTold = false;
// Whether this run has said that the log's folder takes no locks.
bool noLocksTold = false;
// The failed write's warning until it is shown, outside the report lock.
std::u16string failureToTell;

std::u16string currentLogPath()
{
    std::array<char16_t, KOV_MSW_PATH_CAPACITY> path;
    _kovMswGetAppDataPath(path.data(), u"log");
    return _kovMswOsPath(path.data());
}

// An ini that cannot be read keeps the default, so that the log is at its
// usual place when the ini's own error is reported.
bool logWanted()
{
    const std::u16string ini = _kovMswConfigGetIniPath();
    return !kovIniReadable(ini.c_str()) || kovIniGetInt(u"debug", u"file", 1, ini.c_str()) != 0;
}

bool writeThrough(KOVRA_FILE* file, const std::u16string& text)
{
    size_t count = 0;
    const bool written = kovFileWriteLine(file, text.c_str(), &count, text.size()) == KOV_OK;
    return kovFileWriteThrough(file) == KOV_OK && written;
}

// Why the log at `place` could not be opened, and what became of the lines.
std::u16string openFailureText(const std::u16string& place, const std::u16string& kept)
{
    std::u16string text = u"Warning: [kovLog] the log \"" + place + u"\" "
        + (kovFileIsNotRegular(place.c_str()) ? u"is not a regular file" : u"cannot be written");
    return text + (kept.empty() ? u"; nothing of this run is logged" : u"; the log stays at \"" + kept + u"\"");
}

// The log of the copy-th copy at `place` ("x.log", "x.2.log", ...).
std::u16string copyPath(const std::u16string& place, int copy)
{
    if (copy == 1)
        return place;
    const size_t dot = place.rfind(u'.');
    const size_t slash = place.find_last_of(u"/\\");
    const size_t stem = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? dot : place.size();
    const std::string number = "." + std::to_string(copy);
    return place.substr(0, stem) + std::u16string(number.begin(), number.end()) + place.substr(stem);
}

// The descriptor holding the lock of the log at `path`, kTaken,
// kUnlockable or kNoLocks. Opened without truncating, so a taken log stays
// whole.
int lockLog(const std::u16string& path)
{
    const std::string osPath = _kovPathFindOnDisk(_kovPathToOsUtf8(_kovPathResolve(nullptr, path.c_str())), true);
    if (osPath.empty())
        return kUnlockable;
    const int fd = open(osPath.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return kUnlockable;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return kUnlockable;
    }
    const KovLock lock = kovLockExclusive(fd);
    if (lock != KovLock::Held) {
        close(fd);
        return lock == KovLock::Taken ? kTaken : kNoLocks;
    }
    return fd;
}

struct OpenedLog {
    KOVRA_FILE* file = nullptr;
    std::u16string path;
    int lock = kUnlockable;
};

// Opens the first log at `place` that no other copy holds; no file when
// none can be opened.
OpenedLog openFreeLog(const std::u16string& place)
{
    for (int copy = 1; copy <= kLogCopies; ++copy) {
        OpenedLog log{nullptr, copyPath(place, copy), lockLog(copyPath(place, copy))};
        if (log.lock == kTaken)
            continue;
        log.file = kovFileOpen(KOV_FILE_WRITE, log.path.c_str(), KOV_FILE_CREATE | KOV_FILE_TEXT);
        if (!log.file && log.lock >= 0)
            close(log.lock);
        return log;
    }
    return {};
}

// Closes the open log; `remove` deletes it too (a log that moved).
void closeLog(bool remove)
{
    if (!logFile)
        return;
    kovFileClose(logFile);
    logFile = nullptr;
    if (remove)
        kovFileRemove(logPath.c_str());
    if (logLock >= 0)
        close(logLock);
    logLock = kUnlockable;
    logPlace.clear();
    logPath.clear();
}

// What opening the log has to tell once the report lock is free: a
// failure (a warning) and a note (a message line).
struct OpenNews {
    std::u16string failure;
    std::u16string note;
};

// The note of a log opened at `path` in a folder that takes no locks, once
// a run.
std::u16string noLocksNote(const std::u16string& path)
{
    if (noLocksTold)
        return {};
    noLocksTold = true;
    return u"Message: [kovLog] the folder of the log \"" + path
        + u"\" takes no locks: copies of the program running at once write one log there, and saves there leave "
          u"what killed saves left";
}

// Opens the log, or moves it to its current place; what to tell once the
// report lock is free.
OpenNews openLogUnderLock(bool settle)
{
    const bool wanted = logWanted();
    const std::u16string path = currentLogPath();
    KovSpinLockGuard hold(kovReportLock());
    if (!inUse) {
        lostLines = false;
        writeFailureTold = false;
        noLocksTold = false;
        failureToTell.clear();
    }
    inUse = true;
    if (settled)
        return {};
    OpenNews news;
    if (logFile && !wanted)
        closeLog(true);
    if (wanted && (!logFile || path != logPlace)) {
        kovDirCreate(u"//<localappdata>/");
        // The early log goes only once its lines are safe at the new place:
        // where that cannot be written (a read-only folder), it stays.
        const OpenedLog next = openFreeLog(path);
        if (next.file) {
            closeLog(true);
            logFile = next.file;
            logPlace = path;
            logPath = next.path;
            logLock = next.lock;
            if (next.lock == kNoLocks)
                news.note = noLocksNote(next.path);
            // Every line so far is now at the new place, or some are lost.
            lostLines = !written.empty() && !writeThrough(logFile, written);
        }
    }
    if (settle) {
        if (wanted && path != logPlace) {
            news.failure = openFailureText(path, logPath);
            lostLines = lostLines || !logFile;
        }
        settled = true;
        written.clear();
        written.shrink_to_fit();
    }
    return news;
}

void openLog(bool settle)
{
    const OpenNews news = openLogUnderLock(settle);
    if (!news.note.empty())
        kovReportText(KOV_REPORT_MESSAGE, news.note.c_str());
    if (!news.failure.empty())
        kovReportText(KOV_REPORT_WARNING, news.failure.c_str());
}

} // namespace

void _kovMswLogOpen()
{
    kovReportSetSink(_kovMswReportSink, _kovMswReportShow);
    openLog(false);
}

void _kovMswLogSettle()
{
    kovReportSetSink(_kovMswReportSink, _kovMswReportShow);
    openLog(true);
}

void _kovMswLogClose()
{
    KovSpinLockGuard hold(kovReportLock());
    closeLog(false);
    settled = false;
    inUse = false;
    written.clear();
}

bool _kovMswLogInUse()
{
    KovSpinLockGuard hold(kovReportLock());
    return inUse;
}

void _kovMswLogWrite(const std::u16string& line)
{
    _kovMswLogWriteLine(line);
    _kovMswLogTellFailure();
}

void _kovMswLogWriteLine(const std::u16string& line)
{
    KovSpinLockGuard hold(kovReportLock());
    if (!inUse)
        return;
    if (!settled)
        written += line;
    if (!logFile || writeThrough(logFile, line))
        return;
    lostLines = true;
    if (writeFailureTold)
        return;
    writeFailureTold = true;
    failureToTell =
        u"Warning: [kovLog] a line could not be written to the log \"" + logPath + u"\"; this run's log is incomplete";
}

void _kovMswLogTellFailure()
{
    std::u16string text;
    {
        KovSpinLockGuard hold(kovReportLock());
        text.swap(failureToTell);
    }
    // Told by the box alone: a report would come back here to the log
    // that fails.
    if (!text.empty())
        kovMswShowMessageBox(u"[Warn] ", text.c_str());
}

bool _kovMswLogLostLines()
{
    KovSpinLockGuard hold(kovReportLock());
    return lostLines;
}

KOVRA_RESULT _kovMswLogFlush()
{
    KovSpinLockGuard hold(kovReportLock());
    return logFile ? kovFileFlush(logFile) : KOV_OK;
}

KOVRA_FILE* _kovMswLogFile()
{
    return logFile;
}
