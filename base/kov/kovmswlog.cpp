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
// locks) nothing tells a running copy's log from a finished one's, so no
// run empties it: every run adds its lines to the end of the first log,
// each line in one write, and the lines of copies running at once stay
// whole, in the order they were written. A run that finds that log past
// its bound first moves it aside ("faceoff.old.log", in place of the one
// before), so it never grows without end; copies still writing it go on
// there. A line says so once a run, naming the folder.

#include "base/kov/kovmsw.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovini.h"
#include "base/kov/kovpath.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovtempfile.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many copies at once get a log of their own.
constexpr int kLogCopies = 9;
// The size past which a shared log is moved aside by the next run that
// opens it.
constexpr off_t kSharedLogBound = off_t{1} << 20;

// A log opened at its place.
struct OpenedLog {
    // Its operating-system path, and the spelling of that on disk.
    std::u16string path;
    std::string disk;
    // How its lock went: held (a log of this copy's own) or unsupported (a
    // folder without locks: the log is shared and written at its end). None
    // where nothing there could be locked: it is opened as it would be
    // alone, and fails there if it cannot be.
    std::optional<KovLock> lock;
    // Held, the descriptor that holds the lock; shared, the one the lines
    // are written through; else -1.
    int fd = -1;
    // The log's file, unless it is shared.
    KOVRA_FILE* file = nullptr;
    // Shared, the bytes this run added to it.
    uint64_t added = 0;

    bool shared() const { return lock == KovLock::Unsupported; }
    bool isOpen() const { return file || (shared() && fd >= 0); }
};

// The open log. The virtual path stays the same when the application
// subdirectory changes where it leads: `logPlace` is the operating-system
// path the log was wanted at, `currentLog.path` the copy's own log there.
OpenedLog currentLog;
std::u16string logPlace;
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

// Adds `bytes` at the end of the shared log in one write, so that no other
// copy's line lands inside them.
bool append(OpenedLog& opened, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(opened.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    opened.added += done;
    return true;
}

bool writeThrough(OpenedLog& opened, const std::u16string& text)
{
    if (opened.shared())
        return append(opened, kovFileLineBytes(text.c_str(), text.size()));
    size_t count = 0;
    const bool lineWritten = kovFileWriteLine(opened.file, text.c_str(), &count, text.size()) == KOV_OK;
    return kovFileWriteThrough(opened.file) == KOV_OK && lineWritten;
}

// Why the log at `place` could not be opened, and what became of the lines.
std::u16string openFailureText(const std::u16string& place, const std::u16string& kept)
{
    std::u16string text = u"Warning: [kovLog] the log \"" + place + u"\" "
        + (kovFileIsNotRegular(place.c_str()) ? u"is not a regular file" : u"cannot be written");
    return text + (kept.empty() ? u"; nothing of this run is logged" : u"; the log stays at \"" + kept + u"\"");
}

// `place` ("x.log") with `part` before its extension ("x.<part>.log").
std::u16string withPart(const std::u16string& place, const std::u16string& part)
{
    const size_t dot = place.rfind(u'.');
    const size_t slash = place.find_last_of(u"/\\");
    const size_t stem = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? dot : place.size();
    return place.substr(0, stem) + u"." + part + place.substr(stem);
}

// The log of the copy-th copy at `place` ("x.log", "x.2.log", ...).
std::u16string copyPath(const std::u16string& place, int copy)
{
    if (copy == 1)
        return place;
    const std::string number = std::to_string(copy);
    return withPart(place, std::u16string(number.begin(), number.end()));
}

// Where a shared log at `path` is moved aside ("x.log" to "x.old.log").
std::u16string asidePath(const std::u16string& path)
{
    return withPart(path, u"old");
}

std::u16string nameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string folderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// The spelling on disk of the operating-system path `path`; empty when it
// cannot be found.
std::string diskPath(const std::u16string& path)
{
    return _kovPathFindOnDisk(_kovPathToOsUtf8(_kovPathResolve(nullptr, path.c_str())), true);
}

// Opens the regular file at `disk` for writing, made when missing and never
// waiting on a pipe; -1 when that fails or something else is there.
int openRegular(const std::string& disk)
{
    const int fd = open(disk.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether `disk` still names the file `st` tells of.
bool names(const std::string& disk, const struct stat& st)
{
    struct stat there;
    return stat(disk.c_str(), &there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino;
}

// Readies the shared log `opened`, whose descriptor is open on it, for lines
// added at its end: one past its bound is first moved aside and a new one
// made. The descriptor is closed (-1) when that fails. Two runs finding it
// past its bound at once move it aside once, but for the instant between
// the second's check of the name and its rename: the second finds the name
// on the first's new log, or on nothing, and adds to the one it has.
void readyShared(OpenedLog& opened)
{
    struct stat st;
    if (fstat(opened.fd, &st) == 0 && st.st_size >= kSharedLogBound && names(opened.disk, st)
        && rename(opened.disk.c_str(), diskPath(asidePath(opened.path)).c_str()) == 0) {
        close(opened.fd);
        opened.fd = openRegular(opened.disk);
    }
    // Status flags: O_APPEND set, O_NONBLOCK (for the open) cleared.
    if (opened.fd >= 0 && (fcntl(opened.fd, F_SETFL, O_APPEND) != 0 || fstat(opened.fd, &st) != 0)) {
        close(opened.fd);
        opened.fd = -1;
    }
    // A new log starts with a byte-order mark, as the log's file writes it.
    if (opened.fd >= 0 && st.st_size == 0)
        append(opened, "\xEF\xBB\xBF");
}

// Opens the log at `path` unless another copy holds it; nullopt when it
// does. The log is opened without truncating before its lock is tried, so
// a taken log stays whole; a shared one is never truncated.
std::optional<OpenedLog> openAt(const std::u16string& path)
{
    OpenedLog opened;
    opened.path = path;
    opened.disk = diskPath(path);
    opened.fd = opened.disk.empty() ? -1 : openRegular(opened.disk);
    if (opened.fd >= 0)
        opened.lock = kovLockExclusive(opened.fd);
    if (opened.lock == KovLock::Taken) {
        close(opened.fd);
        return std::nullopt;
    }
    if (opened.shared()) {
        readyShared(opened);
        return opened;
    }
    opened.file = kovFileOpen(KOV_FILE_WRITE, path.c_str(), KOV_FILE_CREATE | KOV_FILE_TEXT);
    if (!opened.file && opened.fd >= 0) {
        close(opened.fd);
        opened.fd = -1;
    }
    return opened;
}

// Opens the first log at `place` that no other copy holds; one that is not
// open when none can be.
OpenedLog openFreeLog(const std::u16string& place)
{
    for (int copy = 1; copy <= kLogCopies; ++copy) {
        if (std::optional<OpenedLog> opened = openAt(copyPath(place, copy)))
            return *opened;
    }
    return {};
}

// Whether the shared log `opened` holds nothing but this run's lines, at
// its name still.
bool holdsOnlyOwnLines(const OpenedLog& opened)
{
    struct stat st;
    return fstat(opened.fd, &st) == 0 && static_cast<uint64_t>(st.st_size) == opened.added && names(opened.disk, st);
}

// Closes the open log; `remove` deletes it too (a log that moved). A
// shared log goes only when it holds nothing but this run's lines: another
// copy's there stay.
void closeLog(bool remove)
{
    if (!currentLog.isOpen())
        return;
    if (currentLog.shared()) {
        if (remove && holdsOnlyOwnLines(currentLog))
            unlink(currentLog.disk.c_str());
    } else {
        kovFileClose(currentLog.file);
        if (remove)
            kovFileRemove(currentLog.path.c_str());
    }
    if (currentLog.fd >= 0)
        close(currentLog.fd);
    currentLog = {};
    logPlace.clear();
}

// What opening the log has to tell once the report lock is free: a
// failure (a warning) and a note (a message line).
struct OpenNews {
    std::u16string failure;
    std::u16string note;
};

// The note of a log that settled in a folder that takes no locks.
std::u16string noLocksNote(const std::u16string& path)
{
    return u"Message: [kovLog] the folder \"" + folderOf(path)
        + u"\" takes no locks: every run there adds its lines to the end of the log \"" + nameOf(path)
        + u"\" without emptying it, beside those of copies running at once, and one that finds it past 1 MiB first "
          u"moves it to \""
        + nameOf(asidePath(path)) + u"\"; saves there leave what killed saves left";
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
        failureToTell.clear();
    }
    inUse = true;
    if (settled)
        return {};
    OpenNews news;
    if (currentLog.isOpen() && !wanted)
        closeLog(true);
    if (wanted && (!currentLog.isOpen() || path != logPlace)) {
        kovDirCreate(u"//<localappdata>/");
        // The early log goes only once its lines are safe at the new place:
        // where that cannot be written (a read-only folder), it stays.
        OpenedLog next = openFreeLog(path);
        if (next.isOpen()) {
            closeLog(true);
            currentLog = next;
            logPlace = path;
            // Every line so far is now at the new place, or some are lost.
            lostLines = !written.empty() && !writeThrough(currentLog, written);
        }
    }
    if (settle) {
        if (wanted && path != logPlace) {
            news.failure = openFailureText(path, currentLog.path);
            lostLines = lostLines || !currentLog.isOpen();
        }
        // Told where the log stays, once a run: an early log that a start
        // ends in before its place is settled is the start's alone.
        if (currentLog.shared())
            news.note = noLocksNote(currentLog.path);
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
    if (!currentLog.isOpen() || writeThrough(currentLog, line))
        return;
    lostLines = true;
    if (writeFailureTold)
        return;
    writeFailureTold = true;
    failureToTell =
        u"Warning: [kovLog] a line could not be written to the log \"" + currentLog.path
        + u"\"; this run's log is incomplete";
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
    if (currentLog.shared())
        return fsync(currentLog.fd) == 0 ? KOV_OK : KOV_E_IO;
    return currentLog.file ? kovFileFlush(currentLog.file) : KOV_OK;
}

KOVRA_FILE* _kovMswLogFile()
{
    return currentLog.file;
}
