// Virtual file layer: big-endian numbers and UTF-16 units on a handle, and lines of UTF-8 text.

#include "base/kov/kovfileimpl.h"

#include "base/kov/kovutf8.h"

#include <bit>
#include <cstring>
#include <mutex>

namespace {

// Both a failed read and a short one (the end of the file came first) become KOV_E_IO, so a typed
// read succeeds only when all n bytes arrived.
KOVRA_RESULT readExactly(KOVRA_FILE* file, void* to, size_t n)
{
    size_t count = 0;
    return kovFileRead(n, to, file, &count) == KOV_OK && count == n ? KOV_OK : KOV_E_IO;
}

// A failed write's own result goes on: it tells a full disk from the rest.
KOVRA_RESULT writeExactly(KOVRA_FILE* file, const void* from, size_t n)
{
    size_t count = 0;
    const KOVRA_RESULT written = kovFileWrite(from, file, n, &count);
    if (written != KOV_OK)
        return written;
    // A write that reports success but moved fewer bytes than asked is still a failure.
    return count == n ? KOV_OK : KOV_E_IO;
}

// Most significant byte first: value 0x0102 with bytes 2 gives {0x01, 0x02}. Bits above 8 * bytes
// are dropped.
void putBigEndian(uint8_t* to, uint64_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        to[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// The inverse of putBigEndian: {0x01, 0x02} gives 0x0102.
uint64_t getBigEndian(const uint8_t* from, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = (value << 8) | from[i];
    return value;
}

// The UTF-8 byte-order mark that kovFileWriteLine puts at the start of a file.
constexpr uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

} // namespace

KOVRA_RESULT kovFileReadU32(KOVRA_FILE* file, uint32_t* value)
{
    // The layer's mutex is recursive, so a caller that already holds it does not deadlock here.
    std::lock_guard hold(_kovFileMutex());
    uint8_t b[4];
    const KOVRA_RESULT result = readExactly(file, b, 4);
    // *value is written only on success; on failure it keeps what it held.
    if (result == KOV_OK)
        *value = static_cast<uint32_t>(getBigEndian(b, 4));
    return result;
}

KOVRA_RESULT kovFileReadU64(KOVRA_FILE* file, uint64_t* value)
{
    std::lock_guard hold(_kovFileMutex());
    uint8_t b[8];
    const KOVRA_RESULT result = readExactly(file, b, 8);
    if (result == KOV_OK)
        *value = getBigEndian(b, 8);
    return result;
}

KOVRA_RESULT kovFileReadUtf16(KOVRA_FILE* file, char16_t* text, size_t n)
{
    std::lock_guard hold(_kovFileMutex());
    // On a failed unit the earlier units of text are already filled in, and the error is always
    // KOV_E_IO.
    for (size_t i = 0; i < n; ++i) {
        uint8_t b[2];
        if (readExactly(file, b, 2) != KOV_OK)
            return KOV_E_IO;
        text[i] = static_cast<char16_t>(getBigEndian(b, 2));
    }
    return KOV_OK;
}

KOVRA_RESULT kovFileWriteU32(KOVRA_FILE* file, uint32_t value)
{
    std::lock_guard hold(_kovFileMutex());
    uint8_t b[4];
    putBigEndian(b, value, 4);
    return writeExactly(file, b, 4);
}

KOVRA_RESULT kovFileWriteU64(KOVRA_FILE* file, uint64_t value)
{
    std::lock_guard hold(_kovFileMutex());
    uint8_t b[8];
    putBigEndian(b, value, 8);
    return writeExactly(file, b, 8);
}

KOVRA_RESULT kovFileWriteF32(KOVRA_FILE* file, float value)
{
    // Stores the float's bit pattern as a big-endian 32-bit value; the lock is taken inside
    // kovFileWriteU32.
    return kovFileWriteU32(file, std::bit_cast<uint32_t>(value));
}

KOVRA_RESULT kovFileWriteUtf16(KOVRA_FILE* file, const char16_t* text, size_t n)
{
    std::lock_guard hold(_kovFileMutex());
    for (size_t i = 0; i < n; ++i) {
        uint8_t b[2];
        putBigEndian(b, text[i], 2);
        // Unlike the reads, the write's own error is passed on, so a full disk stays
        // distinguishable.
        if (const KOVRA_RESULT written = writeExactly(file, b, 2); written != KOV_OK)
            return written;
    }
    return KOV_OK;
}

KOVRA_RESULT kovFileReadLine(char16_t* output, size_t* count, KOVRA_FILE* file)
{
    std::lock_guard hold(_kovFileMutex());
    *count = 0;
    output[0] = 0;
    // When a mark was found at open and the position is still inside it, the rest of it is read
    // and dropped: at position 1 two bytes are skipped.
    if ((file->flags & KOV_HANDLE_BOM) && file->position < 3) {
        uint8_t skipped[3];
        size_t got = 0;
        if (kovFileRead(3 - static_cast<size_t>(file->position), skipped, file, &got) != KOV_OK)
            return KOV_E_IO;
    }
    // Up to four bytes are looked at, the longest UTF-8 sequence; bytes read beyond the line end
    // are handed back at the end.
    char ahead[4];
    size_t held = 0;
    size_t stored = 0;
    size_t units = 0;
    bool incomplete = false;
    for (;;) {
        size_t got = 0;
        if (kovFileRead(4 - held, ahead + held, file, &got) != KOV_OK)
            return KOV_E_IO;
        held += got;
        // Nothing held after a read means the end of the file.
        if (held == 0)
            break;
        if (ahead[0] == '\r' || ahead[0] == '\n') {
            const char pair = ahead[0] == '\r' ? '\n' : '\r';
            // A line end followed by its opposite partner counts once: "\r\n" and "\n\r" take two
            // bytes, while "\r\r" takes one and leaves the second CR to end an empty next line.
            const size_t used = held > 1 && ahead[1] == pair ? 2 : 1;
            std::memmove(ahead, ahead + used, held - used);
            held -= used;
            break;
        }
        char16_t unit[2];
        size_t consumed = 0;
        const int decoded = kovUtf8Decode(unit, &consumed, ahead, held);
        if (decoded) {
            incomplete = false;
            // units counts every decoded character even after the output is full, so the count
            // gives the whole line length; stored stops at KOV_FILE_LINE - 1 to leave room for the
            // terminator.
            ++units;
            if (stored + 1 < KOV_FILE_LINE)
                output[stored++] = unit[0];
        } else {
            // Tolerated once; a second broken sequence in a row ends the line.
            if (incomplete)
                break;
            incomplete = true;
            // A broken sequence that reports nothing consumed still skips one byte, so the loop
            // always advances.
            consumed = consumed ? consumed : 1;
        }
        std::memmove(ahead, ahead + consumed, held - consumed);
        held -= consumed;
    }
    // Bytes already read past the line end are given back, so the next call starts with them.
    if (held > 0)
        _kovFileUnread(file, held);
    output[stored] = 0;
    *count = units;
    return KOV_OK;
}

std::string kovFileLineBytes(const char16_t* text, size_t n, size_t* count)
{
    std::string bytes;
    size_t i = 0;
    // Stops at n units or at a NUL, whichever comes first. Each unit is encoded alone, and "\r",
    // "\n", "\r\n" and "\n\r" each become one "\r\n"; count includes the line-end units consumed.
    while (i < n && text[i]) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            bytes += "\r\n";
            const char16_t pair = c == u'\r' ? u'\n' : u'\r';
            i += (i + 1 < n && text[i + 1] == pair) ? 2 : 1;
        } else {
            const char16_t one[2] = {c, 0};
            char encoded[5];
            bytes.append(encoded, kovUtf8Encode(encoded, nullptr, one));
            ++i;
        }
    }
    if (count)
        *count = i;
    return bytes;
}

KOVRA_RESULT kovFileWriteLine(KOVRA_FILE* file, const char16_t* text, size_t* count, size_t n)
{
    std::lock_guard hold(_kovFileMutex());
    *count = 0;
    // The file offset where the next byte will land, pending bytes included. Below 3, the
    // remaining bytes of the mark are written first: at offset 0 all three are written.
    const uint64_t at = file->base + file->position + file->buffered;
    if (at < 3 && writeExactly(file, kByteOrderMark + at, 3 - static_cast<size_t>(at)) != KOV_OK)
        return KOV_E_IO;
    size_t units = 0;
    const std::string bytes = kovFileLineBytes(text, n, &units);
    // Any failure here, a full disk included, is reported as KOV_E_IO.
    if (writeExactly(file, bytes.data(), bytes.size()) != KOV_OK)
        return KOV_E_IO;
    *count = units;
    // Marks the handle as a text handle once a line has gone out.
    file->flags |= KOV_HANDLE_TEXT;
    return KOV_OK;
}
