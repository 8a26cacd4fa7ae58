/*
 * Prepares the global Config before the game window opens. It parses the lounge arguments from the
 * command line, reads the game version, runs the "sys/config" script, which fills the title and
 * the input choices, and passes these together with the display-mode table to the launcher dialog.
 * The command line is read first, so missing lounge numbers stop start-up before any file is
 * touched. The version is read before the script because the script context is built from it.
 * Missing Direct3D9, DirectInput8 or a valid graphics chip ends in gameFatal.
 */
#include "game/config/config.h"

#include "game/config/config_script.h"
#include "game/file/file.h"
#include "game/report/game_report.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovnumber.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovtoken.h"
#include "platform/win/msw_dll.h"

#include <array>

// Five 32-bit full-screen modes, five 16-bit ones and four windowed ones, 14 in all, matching
// CONFIG_MODE_COUNT. An extra entry would not compile; a missing one would be zero-filled.
const KOVRA_MSW_VIDEO_MODE configModes[CONFIG_MODE_COUNT] = {
    {KOV_MSW_VIDEO_FULLSCREEN_32, 1280, 960, 0},
    {KOV_MSW_VIDEO_FULLSCREEN_32, 1280, 1024, 0},
    {KOV_MSW_VIDEO_FULLSCREEN_32, 1024, 768, 0},
    {KOV_MSW_VIDEO_FULLSCREEN_32, 800, 600, 1},
    {KOV_MSW_VIDEO_FULLSCREEN_32, 640, 480, 1},
    {KOV_MSW_VIDEO_FULLSCREEN_16, 1280, 960, 0},
    {KOV_MSW_VIDEO_FULLSCREEN_16, 1280, 1024, 0},
    {KOV_MSW_VIDEO_FULLSCREEN_16, 1024, 768, 0},
    {KOV_MSW_VIDEO_FULLSCREEN_16, 800, 600, 1},
    {KOV_MSW_VIDEO_FULLSCREEN_16, 640, 480, 1},
    {KOV_MSW_VIDEO_WINDOW, 1280, 960, 0},
    {KOV_MSW_VIDEO_WINDOW, 1024, 768, 0},
    {KOV_MSW_VIDEO_WINDOW, 800, 600, 1},
    {KOV_MSW_VIDEO_WINDOW, 640, 480, 1},
};

namespace {

// Units of one command-line token, terminator included.
constexpr size_t TOKEN_CAPACITY = 129;
constexpr uint16_t CONFIG_ICON = 105;
constexpr uint32_t MIN_TEXTURE_SIZE = 1024;

// Reads the token at `position` into `token` and returns the next item,
// past a value after '=' when one follows.
const char16_t* nextToken(const char16_t* position, std::array<char16_t, TOKEN_CAPACITY>& token)
{
    // Clears the token first, so a token that yields nothing reads as empty instead of holding
    // stale text.
    token[0] = u'\0';
    kovStrGetToken(position, token.data(), token.size(), true);
    return kovStrSkipToValue(position);
}

} // namespace

// For example, "--lounge 5 7" sets lounge, pipe 5 and second 7, and returns 0; "--lounge 5" leaves
// loungeSecond at its default 0 and returns 1. Without "--lounge", tokens two and three are still
// parsed, but the result is 0.
int Config::readCommandLine(const char16_t* line)
{
    std::array<char16_t, TOKEN_CAPACITY> token;
    const char16_t* position = kovStrSkipSpace(line);
    if (*position) {
        position = nextToken(position, token);
        lounge = kovStrEqual(token.data(), u"--lounge");
    }
    if (*position) {
        position = nextToken(position, token);
        loungePipe = kovStrToUnsigned(token.data(), KOV_NUMBER_AT_START, nullptr);
    }
    if (*position) {
        // The returned position is dropped because nothing after the third token is read.
        nextToken(position, token);
        loungeSecond = kovStrToUnsigned(token.data(), KOV_NUMBER_AT_START, nullptr);
    }
    return lounge && (loungePipe == 0 || loungeSecond == 0) ? 1 : 0;
}

void Config::readVersion(const char16_t* path)
{
    File file;
    file.create(KOV_FILE_READ_DISK, path, 0);
    version = file.readU32();
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] game version is \"%u\"", "Config::init", version);
    file.close();
}

int Config::init()
{
    if (readCommandLine(configCommandLine().c_str()) != 0)
        return 1;
    readVersion(u"ver");

    // The script receives the version and the title buffer of TITLE_CAPACITY units. The log
    // header, input types and pad count it collects go to the launcher.
    ConfigScriptContext context(version, title, TITLE_CAPACITY);
    configRunScript(context, u"sys/config");

    const KOVRA_MSW_CONFIG_DESC desc{CONFIG_ICON, title, context.logHeader, &video, configModes, CONFIG_MODE_COUNT,
        MIN_TEXTURE_SIZE, &input, context.inputTypes, context.inputTypeCount(), context.padCount};
    // The mode argument is 0 in lounge mode and 1 otherwise. A negative result means the launcher
    // did not go on, and start-up stops with 1.
    if (kovMswConfigRun(&desc, lounge ? 0 : 1) < 0)
        return 1;

    if (!kovMswD3D9)
        gameFatal(u"Error: [%s] Direct3D9がインストールされていません。", "Config::init");
    if ((video.flags & KOV_MSW_VIDEO_VALID) == 0)
        gameFatal(u"Error: [%s] 有効なグラフィックチップが見つかりません。", "Config::init");
    if (!kovMswDInput8)
        gameFatal(u"Error: [%s] DirectInput8がインストールされていません。", "Config::init");
    return 0;
}
