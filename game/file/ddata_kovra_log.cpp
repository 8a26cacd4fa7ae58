/*
 * Sends the bytes of each stream write to the framework log as one UTF-16 piece, cut at the first
 * NUL or at kMaxText bytes. Every other stream call gets an empty or successful answer. A single
 * instance made on first use serves every caller of Global.
 */
#include "game/file/ddata_kovra_log.h"

#include "base/kov/kovmsw.h"
#include "base/text/convert.h"
#include "base/text/sjis.h"

#include <string>
#include <string_view>

namespace {

// The length of the text to log: up to the first NUL and at most `limit`
// bytes, cut before a double-byte character that would not fit whole.
size_t textLength(const char* bytes, size_t size, size_t limit)
{
    size_t length = 0;
    // Example with limit 768: a lead byte at 767 would need 767 + 2 = 769 bytes, more than 768, so
    // the text stops at 767. A lead byte that is last in the buffer or followed by NUL also ends
    // the text.
    while (length < size && length < limit && bytes[length] != '\0') {
        if (text::isSjisLeadByte(bytes[length])) {
            if (length + 2 > limit || length + 1 >= size || bytes[length + 1] == '\0')
                break;
            length += 2;
        } else {
            ++length;
        }
    }
    return length;
}

} // namespace

dbtl::rcptr<dbtl::DDataOverride> DDataKovraLog::Global()
{
    // The log is created on the first call and never deleted, so the unowned pointer handed out
    // stays valid for the rest of the program.
    static DDataKovraLog* const log = new DDataKovraLog;
    return dbtl::rcptr<dbtl::DDataOverride>::Unowned(log);
}

std::int64_t DDataKovraLog::Write(const void* data, std::int64_t size)
{
    // Zero bytes log nothing and return 0, and a negative size is a failure.
    if (size <= 0)
        return size < 0 ? -1 : 0;
    const auto* bytes = static_cast<const char*>(data);
    const size_t length = textLength(bytes, static_cast<size_t>(size), kMaxText);
    const std::u16string line = text::sjisToUtf16(std::string_view(bytes, length));
    _kovMswLogWrite(line);
    // The whole size is returned, not the logged length, so text that was cut off still counts as
    // written.
    return size;
}

std::int64_t DDataKovraLog::Read(void*, std::int64_t)
{
    // Reads always return zero bytes, as from an empty stream.
    return 0;
}

bool DDataKovraLog::Seek(std::int64_t, int)
{
    return true;
}

std::int64_t DDataKovraLog::Tell()
{
    return 0;
}

std::int64_t DDataKovraLog::GetSize()
{
    return 0;
}

bool DDataKovraLog::SetEnd()
{
    return true;
}

bool DDataKovraLog::Flush()
{
    return true;
}
