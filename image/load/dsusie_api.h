#pragma once

#include <cstddef>
#include <cstdint>

// The interface between the program and its image plug-ins. A plug-in is a
// shared object with the extension "spi" beside the program that exports, with
// C linkage, the four functions whose types follow. It hands its results back
// in memory handles that it allocates with the program's LocalAlloc (exported
// by the program) and that the program frees.

extern "C" {

using HLOCAL = void*;

// LocalAlloc flags; a handle always designates fixed memory here.
inline constexpr std::uint32_t LMEM_FIXED = 0x0000;
inline constexpr std::uint32_t LMEM_MOVEABLE = 0x0002;
inline constexpr std::uint32_t LMEM_ZEROINIT = 0x0040;

// Memory handles. LocalAlloc gives null when out of memory; LocalLock gives
// the memory of a live handle (null for anything else); LocalSize its size in
// bytes (0 for anything else); LocalFree gives null after freeing a live
// handle and gives the handle back otherwise.
HLOCAL LocalAlloc(std::uint32_t flags, std::size_t bytes);
void* LocalLock(HLOCAL handle);
std::int32_t LocalUnlock(HLOCAL handle);
std::size_t LocalSize(HLOCAL handle);
HLOCAL LocalFree(HLOCAL handle);

// Info number 0 gives the interface version text "00IN"; the result is the
// number of characters written, 0 on failure.
using DSusieGetPluginInfo = std::int32_t (*)(std::int32_t infoNumber, char* buffer, std::int32_t bufferLength);
// Nonzero when the plug-in decodes the data of which `header` holds at least
// the first 2 KB.
using DSusieIsSupported = std::int32_t (*)(const char* fileName, const void* header);
using DSusieGetPictureInfo = std::int32_t (*)(char* data, std::intptr_t length, std::uint32_t flag, void* info);
using DSusieProgress = std::int32_t (*)(std::int32_t done, std::int32_t total, std::intptr_t user);
// With flag 1 the data is in memory. 0 on success, with a handle holding the
// picture's 40-byte bitmap info header (then its masks or palette) and one
// holding its rows.
using DSusieGetPicture = std::int32_t (*)(char* data, std::intptr_t length, std::uint32_t flag, HLOCAL* info,
                                          HLOCAL* bits, DSusieProgress progress, std::intptr_t user);
}

inline constexpr std::uint32_t kDSusieDataInMemory = 1;
