#include "image/load/dimg_reader_support.h"

#include "base/dbtl/ddebug.h"

bool DimgImageFitsStream(std::uint64_t imageBytes, std::uint64_t units, std::uint64_t expansionPerByte,
                         std::int64_t streamBytes)
{
    if (imageBytes <= kDimgAlwaysAcceptedBytes) {
        return true;
    }
    if (streamBytes <= 0) {
        return false;
    }
    return units / expansionPerByte <= static_cast<std::uint64_t>(streamBytes);
}

std::int64_t DimgReadQuiet(dbtl::DData& stream, std::int64_t n, void* buffer) noexcept
{
    try {
        return stream.Read(n, buffer);
    } catch (...) {
        return -1;
    }
}

void DimgLog(const char* first, const char* second, const char* third)
{
    dbtl::DDebug& debug = dbtl::DDebug::Global();
    for (const char* text : {first, second, third}) {
        if (text != nullptr) {
            debug.Print(text);
        }
    }
}
