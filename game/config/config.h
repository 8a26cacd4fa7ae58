#pragma once

#include "platform/launcher/kovmsw_config.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What is fixed before the game window opens: lounge mode and its pipe, the
// game version, the window title, and the video and input settings chosen
// in the launcher. One global instance, made by the start-up.
struct Config {
    static constexpr size_t TITLE_CAPACITY = 16;
    static constexpr size_t LOUNGE_RECORD_SIZE = 272;

    bool lounge = false;
    uint32_t loungePipe = 0; // a file descriptor
    uint32_t loungeSecond = 0;
    bool loungeGone = false; // the stop for the lounge's closed pipe was delivered
    uint32_t version = 0xFFFFFFFF;
    char16_t title[TITLE_CAPACITY] = {};
    KOVRA_MSW_VIDEO_SETTING video = {};
    KOVRA_MSW_INPUT_SETTING input = {};
    uint32_t resourceScale = 1;

    // The command line, the version file "ver", the script "sys/config" and
    // the launcher, then the checks for graphics and input. 0 to go on; 1
    // when the lounge arguments are missing or zero or the launcher was
    // cancelled. Every other failure is a level-0 report.
    int init();

    // Reads the first tokens of a command line: "--lounge" as the first
    // token turns lounge mode on, the next two tokens are the pipe and the
    // second number (each an unsigned number from the token's first unit:
    // a blank quoted into a token is no number). 1 when lounge mode lacks a
    // nonzero number, else 0.
    int readCommandLine(const char16_t* line);

    // Reads the version file (big-endian u32, from disk).
    void readVersion(const char16_t* path);

    // One whole 272-byte record from the lounge pipe, when one waits; false
    // (nothing consumed) outside lounge mode or while fewer bytes wait. Once
    // the lounge has closed its end and no whole record is left, one stop
    // record (all zeros) is delivered, then nothing more. A pipe that cannot
    // be asked or read is a level-0 report.
    bool readLoungeData(void* record);
};

// The program's command line: the arguments after the program name, joined
// by blanks, each one that holds a blank or a tab in double quotes.
std::u16string configCommandLine();

// The display modes offered to the launcher.
inline constexpr uint32_t CONFIG_MODE_COUNT = 14;
extern const KOVRA_MSW_VIDEO_MODE configModes[CONFIG_MODE_COUNT];
