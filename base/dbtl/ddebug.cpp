/*
 * Writes each text to standard error as UTF-8 and, when enabled, to the log stream as Shift-JIS.
 * The log text is staged through a 256-byte chunk that is written out whenever it reaches 254
 * bytes.
 */
#include "base/dbtl/ddebug.h"

#include "base/text/convert.h"
#include "base/text/sjis.h"

#include <cstdio>
#include <cstring>

namespace dbtl {

namespace {

constexpr std::size_t kChunkSize = 256;
// One step adds at most two bytes (a double-byte character or CR LF), so flushing at 254 keeps the
// 256-byte chunk from overflowing.
constexpr std::size_t kChunkFlushAt = 254;

} // namespace

DDebug::~DDebug()
{
    Close();
}

DDebug& DDebug::Global()
{
    // Allocated and never deleted, so it outlives objects destroyed at exit.
    static DDebug* const debug = new DDebug;
    return *debug;
}

void DDebug::Close()
{
    stream_.Close();
    enabled_ = false;
}

void DDebug::Print(const char* text)
{
    if (!text)
        text = "";
    const std::string utf8 = text::sjisToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    if (!enabled_)
        return;

    char chunk[kChunkSize];
    std::size_t used = 0;
    for (std::size_t i = 0; text[i] != '\0';) {
        const char c = text[i];
        if (text::isSjisLeadByte(c)) {
            if (text[i + 1] == '\0')
                break; // a lead byte before the terminator ends the text
            chunk[used++] = c;
            chunk[used++] = text[i + 1];
            i += 2;
        } else {
            if (c == '\n') {
                chunk[used++] = '\r';
                chunk[used++] = '\n';
            } else if (c != '\r') {
                chunk[used++] = c;
            }
            ++i;
        }
        if (used >= kChunkFlushAt) {
            stream_.Write(static_cast<std::int64_t>(used), chunk);
            used = 0;
        }
    }
    // The remainder is written and then flushed once per text.
    if (used > 0)
        stream_.Write(static_cast<std::int64_t>(used), chunk);
    stream_.Flush();
}

} // namespace dbtl
