#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"

#include <cstdint>

// Image plug-ins (see dsusie_api.h): loaded once at start-up from beside the
// program, offered every picture that no built-in reader takes, unloaded at
// exit. Both calls happen on the main thread, before and after everything
// that loads images.

// Loads every "spi" file beside the program's executable.
void _DSusieInit();
// Loads every "spi" file of a directory (a Shift-JIS path), in name order.
// Plug-ins that do not load, answer another version than "00IN" or lack a
// function are logged and skipped.
void _DSusieLoadDirectory(const char* directory);
// Unloads every plug-in.
void _DSusieTerm();
std::uint32_t _DSusieGetCount();

// Offers the whole stream to the plug-ins; the first that says it supports
// the data (as it is, or after a 128-byte MacBinary lead-in) decodes it into
// an empty image as top-down DIMG_BGR888. False when none takes it or the
// chosen one fails; no other plug-in is tried then.
bool DimgLoadSusie(dbtl::DImage& image, dbtl::DData& stream);
