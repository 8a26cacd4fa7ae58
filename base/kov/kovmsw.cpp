/*
 * Connects reporting to the platform. Report lines reach the log through _kovMswReportSink when
 * within kovLogLevel. Errors and warnings reach a message box through _kovMswReportShow, and an
 * error's box is queued instead while error boxes are kept. Every box goes through one replaceable
 * function pointer, which by default writes a line to standard error. _kovMswInit settles the log,
 * reads the level from the ini, starts the registered platform layer and registers _kovMswTerm
 * with atexit; _kovMswTerm shows kept boxes first and stops the platform layer last.
 */
#include "base/kov/kovmsw.h"

#include "base/kov/kovini.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovpath.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

std::atomic<int32_t> kovLogLevel{KOV_REPORT_MESSAGE};
std::atomic<void*> kovMswMainWindow{nullptr};

namespace {

bool mswReady = false;
bool exitHandlersRegistered = false;
std::atomic<const KOVRA_MSW_PLATFORM*> platformLayer{nullptr};

std::atomic<KOVRA_MESSAGE_BOX> messageBox{kovMswTextMessageBox};

const char16_t* prefixOf(int32_t level)
{
    static constexpr const char16_t* prefixes[] = {u"[Err] ", u"[Warn] ", u"[Mes] ", u"[Info] ", u"[Debug] "};
    // Index 0 to 4 runs from error to debug, so level 1 gives "[Warn] "; any other level gets no
    // prefix.
    return level >= 0 && level <= 4 ? prefixes[level] : u"";
}

int32_t levelFromName(const char16_t* name)
{
    static constexpr const char16_t* names[] = {u"error", u"warning", u"message", u"information", u"debug"};
    for (int32_t level = 0; level < 5; ++level) {
        if (kovStrEqualNoCaseN(name, names[level], -1))
            return level;
    }
    // A missing or unknown name, such as the "" a missing ini key gives, falls back to the message
    // level.
    return KOV_REPORT_MESSAGE;
}

} // namespace

std::u16string kovMswMessageBoxLine(const char16_t* caption, const char16_t* body)
{
    std::u16string title = caption ? caption : u"";
    // For "Title  " this keeps "Title"; for an all-blank or empty caption, npos + 1 wraps to 0 and
    // erases everything.
    title.erase(title.find_last_not_of(u' ') + 1);
    const std::u16string text = body ? body : u"";
    return title.empty() ? text : title + u": " + text;
}

int32_t kovMswTextMessageBox(void*, const char16_t* caption, const char16_t* body, uint32_t style)
{
    const std::string line = kovUtf16ToUtf8(kovMswMessageBoxLine(caption, body)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Only the button bits are compared, so a style of 0x34 still answers YES, and every other
    // button set answers OK.
    return (style & KOV_MSW_BOX_BUTTONS) == KOV_MSW_BOX_YESNO ? KOV_MSW_ANSWER_YES : KOV_MSW_ANSWER_OK;
}

void kovMswSetMessageBox(KOVRA_MESSAGE_BOX show)
{
    // Null restores the default, so the pointer that show and ask call is never null.
    messageBox = show ? show : kovMswTextMessageBox;
}

KOVRA_MESSAGE_BOX kovMswGetMessageBox()
{
    return messageBox.load();
}

void kovMswShowMessageBox(const char16_t* caption, const char16_t* body)
{
    messageBox.load()(kovMswMainWindow.load(), caption, body, KOV_MSW_BOX_OK);
}

int32_t kovMswAskMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style)
{
    // Kept in the log as the boxes of reports are by their report's own
    // line, whatever shows it, and before it is shown: a box may wait long
    // for its answer.
    _kovMswLogWrite(u"[Mes] " + kovMswMessageBoxLine(caption, body) + u"\r\n");
    return messageBox.load()(owner, caption, body, style);
}

void kovMswSetPlatform(const KOVRA_MSW_PLATFORM* platform)
{
    platformLayer = platform;
}

const KOVRA_MSW_PLATFORM* kovMswGetPlatform()
{
    return platformLayer.load();
}

void _kovMswReportSink(int32_t level, const char16_t* text)
{
    std::u16string line = prefixOf(level);
    line += text;
    line += u"\r\n";
    // The line is always built, but with the default level 2, information (3) and debug (4) are
    // dropped.
    if (level <= kovLogLevel.load())
        _kovMswLogWriteLine(line);
}

void _kovMswReportShow(int32_t level, const char16_t* text)
{
    // The sink runs under the report lock, so the box of a failed log line waits until here.
    _kovMswLogTellFailure();
    if (level == KOV_REPORT_ERROR && kovMswIsKeepingErrorBoxes()) {
        // No owner: nothing takes a report's box back before it is shown.
        kovMswKeepBox(nullptr,
            [body = std::u16string(text)] { kovMswShowMessageBox(prefixOf(KOV_REPORT_ERROR), body.c_str()); });
        return;
    }
    // Only errors and warnings get a box; messages and lower levels are only logged.
    if (level <= KOV_REPORT_WARNING)
        kovMswShowMessageBox(prefixOf(level), text);
}

void _kovMswGetAppDataPath(char16_t* output, const char16_t* extension)
{
    const std::u16string program = kovUtf8ToUtf16(kovModuleFileName());
    std::array<char16_t, KOV_MSW_PATH_CAPACITY> name;
    kovPathChangeExt(name.size(), name.data(), program.c_str(), extension);
    kovPathMake(u"//<localappdata>/", KOV_MSW_PATH_CAPACITY, output, name.data(), nullptr);
}

std::u16string _kovMswConfigGetIniPath()
{
    std::array<char16_t, KOV_MSW_PATH_CAPACITY> path;
    _kovMswGetAppDataPath(path.data(), u"ini");
    return _kovMswOsPath(path.data());
}

std::u16string _kovMswOsPath(const char16_t* path)
{
    // The first call, with no buffer, gives the length. The second call's size() + 1 lets the
    // terminator land in the string's own terminator slot.
    std::u16string osPath(kovPathToOs(nullptr, 0, path), u'\0');
    kovPathToOs(osPath.data(), osPath.size() + 1, path);
    return osPath;
}

void _kovMswInit()
{
    if (mswReady)
        return;
    mswReady = true;
    // A folder that cannot be made is reported, but start-up goes on.
    if (kovDirCreate(u"//<localappdata>/") < 0 || kovDirCreate(u"//<userappdata>/") < 0)
        kovReportText(KOV_REPORT_ERROR, u"Error: Can't initialized.");
    // The log first: an ini that cannot be read is reported into the log
    // at its usual place.
    _kovMswLogSettle();
    std::array<char16_t, 32> level;
    // Values longer than 31 units are cut and then match no level name.
    kovIniGetString(u"debug", u"level", u"", level.data(), level.size(), _kovMswConfigGetIniPath().c_str());
    kovLogLevel = levelFromName(level.data());

    if (const KOVRA_MSW_PLATFORM* platform = platformLayer.load(); platform && platform->init)
        platform->init();
    // This flag is never cleared, so an init after a term does not register _kovMswTerm a second
    // time.
    if (!exitHandlersRegistered) {
        if (std::atexit(_kovMswTerm) != 0)
            kovReportText(KOV_REPORT_ERROR, u"Error: Can't initialized.");
        exitHandlersRegistered = true;
    }
}

void _kovMswTerm()
{
    // A run that ends without showing its kept boxes (the default hook's
    // exit) shows them here, while the log and the platform's box are there.
    kovMswShowKeptBoxes();
    kovMswSetKeepingErrorBoxes(false);
    // A log opened by _kovMswLogOpen without init is still closed; with neither in use there is
    // nothing to undo.
    if (!mswReady && !_kovMswLogInUse())
        return;
    // The sink is removed before the log closes, so no report line reaches a closed log.
    kovReportSetSink(nullptr);
    _kovMswLogClose();
    if (!mswReady)
        return;
    mswReady = false;
    kovMswMainWindow = nullptr;
    if (const KOVRA_MSW_PLATFORM* platform = platformLayer.load(); platform && platform->term)
        platform->term();
}
