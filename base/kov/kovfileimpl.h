#pragma once

// Internals of the virtual file layer shared by its source files.

#include "base/kov/kovfile.h"
#include "base/kov/kovfilestate.h"

#include <cstdint>
#include <string>
#include <vector>

// One open operating-system file, shared by every handle on it.
struct KovFileRecord {
    int fd = -1;
    int access = 0; // 1 reading, 2 writing
    std::string osPath;
    // The name of a file made by kovFileCreateTemporary until it is placed:
    // closed before then, the file is removed.
    std::string temporary;
    std::vector<KOVRA_FILE*> handles;
};

enum : uint32_t {
    KOV_HANDLE_TEXT = 1,      // look for a byte-order mark on open
    KOV_HANDLE_BOM = 2,       // a byte-order mark was found at the start
    KOV_HANDLE_SCRAMBLED = 4, // an archive entry: bytes XORed by file offset
};

struct KOVRA_FILE {
    uint32_t flags = 0;
    KovFileRecord* record = nullptr;
    uint64_t base = 0;     // where the handle's window starts in the file
    uint64_t size = 0;     // window length (0 at open for writing)
    uint64_t position = 0; // relative to base: bytes handed out / written out
    uint32_t bufferOffset = 0;
    uint32_t buffered = 0; // read bytes left in the buffer, or write bytes pending
    uint8_t buffer[KOV_FILE_BUFFER];
    std::u16string virtualPath;
};

// A handle on the same record as `owner`, over [offset, offset + size) of
// it, with the given handle flags.
KOVRA_FILE* _kovFileOpenWindow(KOVRA_FILE* owner, uint64_t offset, uint64_t size, uint32_t handleFlags,
    const char16_t* path);

// Archive lookups; the name is matched lower-cased and unresolved.
bool _kovArchiveFind(const char16_t* name, KOVRA_FILE** archive, uint64_t* offset, uint64_t* size);
void _kovArchiveUnmountAll();

// XORs bytes that sit at file offset `offset` onwards with the offset's low byte.
void _kovFileScramble(uint8_t* bytes, size_t n, uint64_t offset);

// Gives back the last n bytes handed out by kovFileRead.
void _kovFileUnread(KOVRA_FILE* file, size_t n);
