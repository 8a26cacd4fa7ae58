#include "base/text/convert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace text {

namespace {

// One iconv descriptor per direction and thread: a descriptor keeps shift
// state and must not be used by two threads at once.
class Converter {
public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from))
    {
        if (descriptor_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(descriptor_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `size` bytes. An input unit that cannot be converted (of
    // `unitSize` bytes) is skipped and `replacement` written in its place.
    std::string run(const char* input, std::size_t size, std::size_t unitSize, std::string_view replacement)
    {
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        std::string output(size * 2 + 16, '\0');
        char* in = const_cast<char*>(input);
        std::size_t inLeft = size;
        std::size_t written = 0;
        while (inLeft > 0) {
            char* out = output.data() + written;
            std::size_t outLeft = output.size() - written;
            const std::size_t result = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
            written = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            // EILSEQ: an invalid or unmappable unit; EINVAL: a unit cut off
            // by the end of the input.
            const std::size_t skip = errno == EINVAL ? inLeft : std::min(unitSize, inLeft);
            in += skip;
            inLeft -= skip;
            if (output.size() - written < replacement.size())
                output.resize(output.size() * 2 + replacement.size());
            std::memcpy(output.data() + written, replacement.data(), replacement.size());
            written += replacement.size();
        }
        output.resize(written);
        return output;
    }

private:
    iconv_t descriptor_;
};

constexpr char kUtf16[] = "UTF-16LE";
constexpr char kReplacementUtf16[] = {'\xFD', '\xFF'}; // U+FFFD, little-endian
static_assert(sizeof(char16_t) == 2);

std::u16string toU16(const std::string& bytes)
{
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

} // namespace

std::u16string sjisToUtf16(std::string_view sjis)
{
    thread_local Converter converter(kUtf16, "CP932");
    return toU16(converter.run(sjis.data(), sjis.size(), 1, {kReplacementUtf16, 2}));
}

std::string utf16ToSjis(std::u16string_view utf16)
{
    thread_local Converter converter("CP932", kUtf16);
    return converter.run(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2, 2, "?");
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    thread_local Converter converter("UTF-8", kUtf16);
    return converter.run(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2, 2, "\xEF\xBF\xBD");
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    thread_local Converter converter(kUtf16, "UTF-8");
    return toU16(converter.run(utf8.data(), utf8.size(), 1, {kReplacementUtf16, 2}));
}

std::string sjisToUtf8(std::string_view sjis)
{
    return utf16ToUtf8(sjisToUtf16(sjis));
}

std::string utf8ToSjis(std::string_view utf8)
{
    return utf16ToSjis(utf8ToUtf16(utf8));
}

} // namespace text
