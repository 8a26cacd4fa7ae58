/*
 * Printf-style formatting into a bounded UTF-16 buffer, fed either from a span of typed
 * KovFormatArg values or from a C va_list. format walks the format string, parses each directive
 * into a Spec, asks an Arguments source for the value and hands both to emitArg, which sends it to
 * the text, character, integer or float emitter. All output goes through a Writer that truncates
 * and always terminates. Narrow text and characters are decoded from code page 932 by one shared
 * iconv descriptor under its own mutex. A directive that cannot be completed is copied as written,
 * and %n is skipped.
 */
#include "base/kov/kovformat.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string_view>

#include <iconv.h>

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// Shift-JIS (code page 932) to UTF-16 for "%s" arguments.
class Cp932Decoder {
public:
    // out is always cleared first. Without a converter, ASCII bytes pass through and every other
    // byte becomes U+FFFD.
    void Decode(std::string_view bytes, std::u16string& out)
    {
        std::lock_guard hold(mutex_);
        out.clear();
        if (!Open()) {
            for (unsigned char c : bytes)
                out.push_back(c < 0x80 ? c : kReplacement);
            return;
        }
        // Resets the shift state, so a previous call's partial state cannot carry into this text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char16_t chunk[128];
        while (inLeft > 0) {
            char* outPtr = reinterpret_cast<char*>(chunk);
            size_t outLeft = sizeof chunk;
            // Output comes in chunks of 128 units; E2BIG only means a chunk filled, so the loop
            // continues with the input left.
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            const int error = rc == static_cast<size_t>(-1) ? errno : 0;
            out.append(chunk, (sizeof chunk - outLeft) / sizeof(char16_t));
            // An invalid byte becomes one replacement and is skipped, and the state is reset
            // before going on.
            if (error == EILSEQ) {
                out.push_back(kReplacement);
                ++in;
                --inLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            } else if (error == EINVAL) {
                out.push_back(kReplacement);
                break;
            } else if (error != 0 && error != E2BIG) {
                break;
            }
        }
    }

private:
    // Tried once: opened_ is set even when iconv_open fails, so a missing converter is not retried
    // on every call. The target uses the native byte order so the bytes land directly as char16_t.
    bool Open()
    {
        if (!opened_) {
            opened_ = true;
            const char* target = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
            cd_ = iconv_open(target, "CP932");
        }
        return cd_ != reinterpret_cast<iconv_t>(-1);
    }

    std::mutex mutex_;
    bool opened_ = false;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

Cp932Decoder& cp932()
{
    // One instance shared by every thread; its mutex serialises the iconv state.
    static Cp932Decoder decoder;
    return decoder;
}

// Bounded writer: keeps capacity - 1 units and remembers that more came.
class Writer {
public:
    // limit_ leaves room for the terminator: a capacity of 4 stores 3 units. format never builds
    // one with capacity 0.
    Writer(char16_t* out, size_t capacity) : out_(out), limit_(capacity - 1) {}

    void Put(char16_t c)
    {
        if (length_ < limit_)
            out_[length_++] = c;
        else
            full_ = true;
    }
    void Repeat(char16_t c, size_t n)
    {
        // Stops once full, so a width of up to 100000 does not loop uselessly.
        for (size_t i = 0; i < n && !full_; ++i)
            Put(c);
    }
    void Ascii(std::string_view text, bool upper = false)
    {
        // upper shifts lowercase ASCII letters, for %X, %E, %G, %A and %F output.
        for (char c : text)
            Put(static_cast<char16_t>(upper && c >= 'a' && c <= 'z' ? c - 0x20 : c));
    }
    void Units(std::u16string_view text)
    {
        for (char16_t c : text)
            Put(c);
    }
    void Finish()
    {
        // Never leave the first half of a surrogate pair whose second half was cut.
        if (full_ && length_ > 0 && isHighSurrogate(out_[length_ - 1]))
            --length_;
        out_[length_] = 0;
    }

private:
    char16_t* out_;
    size_t limit_;
    size_t length_ = 0;
    bool full_ = false;
};

// One parsed directive: flags, width, precision (-1 when none), length letters and the conversion
// letter.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    int precision = -1; // -1: none
    int lengthShort = 0; // 1 for h, 2 for hh
    // The C type the length letters name, for arguments read from a va_list.
    enum class Length { Plain, Long, LongLong, Size } length = Length::Plain;
    char16_t conversion = 0;
};

void pad(Writer& w, size_t used, const Spec& spec, char16_t fill = u' ')
{
    // Pads only when the width exceeds what the field already uses.
    if (spec.width > used)
        w.Repeat(fill, spec.width - used);
}

void emitText(Writer& w, std::u16string_view text, const Spec& spec)
{
    // Precision cuts in UTF-16 units; a cut that would split a surrogate pair drops its first half
    // too, so precision 1 on one pair prints nothing.
    if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) {
        size_t cut = static_cast<size_t>(spec.precision);
        if (cut > 0 && isHighSurrogate(text[cut - 1]))
            --cut;
        text = text.substr(0, cut);
    }
    if (!spec.left)
        pad(w, text.size(), spec);
    w.Units(text);
    if (spec.left)
        pad(w, text.size(), spec);
}

void emitChar(Writer& w, uint32_t codePoint, const Spec& spec)
{
    char16_t units[2];
    size_t count = 1;
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D 0xDE00. Anything
    // beyond 0x10FFFF becomes U+FFFD.
    if (codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
        codePoint -= 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        count = 2;
    } else {
        units[0] = codePoint > 0xFFFF ? kReplacement : static_cast<char16_t>(codePoint);
    }
    Spec plain = spec;
    // Precision is dropped so a character is never cut.
    plain.precision = -1;
    emitText(w, std::u16string_view(units, count), plain);
}

void emitInteger(Writer& w, const Spec& spec, bool negative, uint64_t magnitude)
{
    const char16_t conv = spec.conversion;
    const unsigned base = (conv == u'x' || conv == u'X' || conv == u'p') ? 16 : conv == u'o' ? 8 : 10;
    char digits[72];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude, static_cast<int>(base));
    size_t count = static_cast<size_t>(end - digits);
    // As in printf, precision 0 with the value 0 prints no digits.
    if (spec.precision == 0 && magnitude == 0)
        count = 0;
    const std::string_view digitText(digits, count);
    // Precision fills with leading zeros: %.5d of 42 gives "00042".
    size_t zeros = spec.precision > 0 && static_cast<size_t>(spec.precision) > count
        ? static_cast<size_t>(spec.precision) - count : 0;
    // With '#', octal output always starts with a 0.
    if (base == 8 && spec.alternate && zeros == 0 && (count == 0 || digits[0] != '0'))
        zeros = 1;

    std::string_view prefix;
    const bool signedConversion = conv == u'd' || conv == u'i';
    if (negative)
        prefix = "-";
    else if (signedConversion && spec.plus)
        prefix = "+";
    else if (signedConversion && spec.space)
        prefix = " ";
    else if (conv == u'p' || (base == 16 && spec.alternate && magnitude != 0))
        prefix = conv == u'X' ? "0X" : "0x";

    const size_t body = prefix.size() + zeros + count;
    // The '0' flag fills the width with zeros after the prefix, only without precision and left
    // alignment: %#08x of 255 gives "0x0000ff".
    if (spec.zero && !spec.left && spec.precision < 0 && spec.width > body)
        zeros += spec.width - body;
    const size_t used = prefix.size() + zeros + count;
    if (!spec.left)
        pad(w, used, spec);
    w.Ascii(prefix);
    w.Repeat(u'0', zeros);
    w.Ascii(digitText, conv == u'X');
    if (spec.left)
        pad(w, used, spec);
}

void emitFloat(Writer& w, const Spec& spec, double value)
{
    const char16_t conv = spec.conversion;
    const bool upper = conv == u'F' || conv == u'E' || conv == u'G' || conv == u'A';
    // The sign comes from signbit, so -0.0 prints as "-0.000000".
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // Enough room for the widest fixed-point double at the largest precision kept.
    char text[768];
    // Default precision 6, capped at 350 so fixed output of any double fits the buffer.
    const int precision = std::min(spec.precision < 0 ? 6 : spec.precision, 350);
    std::to_chars_result result;
    std::string_view prefix;
    if (conv == u'e' || conv == u'E')
        result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision);
    else if (conv == u'g' || conv == u'G')
        result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::general, precision);
    else if (conv == u'a' || conv == u'A') {
        // Without a precision, %a gives the shortest exact hexadecimal form.
        result = spec.precision < 0
            ? std::to_chars(text, text + sizeof text, magnitude, std::chars_format::hex)
            : std::to_chars(text, text + sizeof text, magnitude, std::chars_format::hex, precision);
        // std::to_chars writes hexadecimal without "0x"; infinity and NaN get no prefix.
        if (std::isfinite(magnitude))
            prefix = "0x";
    } else
        result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, precision);
    const std::string_view digits(text, static_cast<size_t>(result.ptr - text));

    std::string_view sign;
    if (negative)
        sign = "-";
    else if (spec.plus)
        sign = "+";
    else if (spec.space)
        sign = " ";

    size_t used = sign.size() + prefix.size() + digits.size();
    size_t zeros = 0;
    // Zero padding is never applied to infinity or NaN.
    if (spec.zero && !spec.left && std::isfinite(magnitude) && spec.width > used)
        zeros = spec.width - used;
    used += zeros;
    if (!spec.left)
        pad(w, used, spec);
    w.Ascii(sign);
    w.Ascii(prefix, upper);
    w.Repeat(u'0', zeros);
    w.Ascii(digits, upper);
    if (spec.left)
        pad(w, used, spec);
}

int64_t asSigned(const KovFormatArg& arg)
{
    if (arg.kind == KovFormatArg::Kind::Signed)
        return arg.s;
    if (arg.kind == KovFormatArg::Kind::Float)
        return std::isfinite(arg.f) && std::fabs(arg.f) < 9.2e18 ? static_cast<int64_t>(arg.f) : 0;
    if (arg.kind == KovFormatArg::Kind::Pointer)
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(arg.pointer));
    // An unsigned value read by a signed conversion: promoted like a
    // variadic argument, then the same bits at its own width.
    if (arg.bytes < 4)
        return static_cast<int64_t>(arg.u);
    return arg.bytes == 4 ? static_cast<int32_t>(arg.u) : static_cast<int64_t>(arg.u);
}

uint64_t asUnsigned(const KovFormatArg& arg)
{
    if (arg.kind == KovFormatArg::Kind::Signed) {
        // A signed value read by an unsigned conversion: promoted like a
        // variadic argument, then the same bits at its own width.
        return arg.bytes <= 4 ? static_cast<uint32_t>(arg.s) : static_cast<uint64_t>(arg.s);
    }
    if (arg.kind == KovFormatArg::Kind::Float)
        return std::isfinite(arg.f) && arg.f >= 0 && arg.f < 1.8e19 ? static_cast<uint64_t>(arg.f) : 0;
    if (arg.kind == KovFormatArg::Kind::Pointer)
        return reinterpret_cast<uintptr_t>(arg.pointer);
    return arg.u;
}

double asDouble(const KovFormatArg& arg)
{
    switch (arg.kind) {
    case KovFormatArg::Kind::Float: return arg.f;
    case KovFormatArg::Kind::Signed: return static_cast<double>(arg.s);
    default: return static_cast<double>(asUnsigned(arg));
    }
}

bool isText(const KovFormatArg& arg)
{
    return arg.kind == KovFormatArg::Kind::WideText || arg.kind == KovFormatArg::Kind::NarrowText;
}

void emitTextArg(Writer& w, const KovFormatArg& arg, const Spec& spec)
{
    // Per-thread storage reused between calls, so no two threads share the decoded text.
    static thread_local std::u16string converted;
    if (arg.kind == KovFormatArg::Kind::WideText) {
        // A null pointer of either width prints "(null)".
        emitText(w, arg.wide ? std::u16string_view(arg.wide) : std::u16string_view(u"(null)"), spec);
        return;
    }
    if (!arg.narrow) {
        emitText(w, u"(null)", spec);
        return;
    }
    cp932().Decode(arg.narrow, converted);
    emitText(w, converted, spec);
}

void emitNarrowChar(Writer& w, unsigned char byte, const Spec& spec)
{
    static thread_local std::u16string converted;
    const char c = static_cast<char>(byte);
    cp932().Decode(std::string_view(&c, 1), converted);
    // A lone lead byte of a double-byte character decodes to a replacement, as does any byte that
    // yields nothing.
    emitChar(w, converted.empty() ? kReplacement : converted[0], spec);
}

void emitSignedConversion(Writer& w, Spec spec, const KovFormatArg& arg)
{
    int64_t value = asSigned(arg);
    // hh and h narrow first: %hhd of 255 prints -1. The magnitude is negated as unsigned, so
    // INT64_MIN gives 9223372036854775808.
    if (spec.lengthShort == 2)
        value = static_cast<int8_t>(value);
    else if (spec.lengthShort == 1)
        value = static_cast<int16_t>(value);
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    emitInteger(w, spec, value < 0, magnitude);
}

void emitUnsignedConversion(Writer& w, Spec spec, const KovFormatArg& arg)
{
    uint64_t value = asUnsigned(arg);
    // %hhu of 256 prints 0; %hu of 65536 prints 0.
    if (spec.lengthShort == 2)
        value = static_cast<uint8_t>(value);
    else if (spec.lengthShort == 1)
        value = static_cast<uint16_t>(value);
    emitInteger(w, spec, false, value);
}

// One argument under one conversion. The argument's type wins where the two
// disagree: text prints as text, a number given to %s prints as a number.
void emitArg(Writer& w, Spec spec, const KovFormatArg& arg)
{
    using Kind = KovFormatArg::Kind;
    const char16_t conv = spec.conversion;
    // %p takes any argument: a null pointer prints "(nil)", and precision is ignored.
    if (conv == u'p') {
        if (arg.kind == Kind::Pointer && !arg.pointer) {
            emitText(w, u"(nil)", spec);
            return;
        }
        spec.precision = -1;
        emitInteger(w, spec, false, asUnsigned(arg));
        return;
    }
    // Text arguments print as text under any conversion other than %p.
    if (isText(arg)) {
        emitTextArg(w, arg, spec);
        return;
    }
    if (conv == u'c' || ((conv == u's' || conv == u'S') && (arg.kind == Kind::WideChar || arg.kind == Kind::NarrowChar))) {
        if (arg.kind == Kind::NarrowChar)
            emitNarrowChar(w, static_cast<unsigned char>(arg.u), spec);
        else
            emitChar(w, static_cast<uint32_t>(asUnsigned(arg)), spec);
        return;
    }
    switch (conv) {
    case u'd':
    case u'i':
        emitSignedConversion(w, spec, arg);
        return;
    case u'u':
    case u'o':
    case u'x':
    case u'X':
        emitUnsignedConversion(w, spec, arg);
        return;
    default:
        break;
    }
    // A number given to %s: floats as %g, pointers as %p, integers as %d or %u with any precision
    // dropped.
    if (conv == u's' || conv == u'S') {
        if (arg.kind == Kind::Float) {
            spec.conversion = u'g';
            emitFloat(w, spec, arg.f);
        } else if (arg.kind == Kind::Pointer) {
            spec.conversion = u'p';
            emitArg(w, spec, arg);
        } else {
            spec.conversion = arg.kind == Kind::Signed ? u'd' : u'u';
            spec.precision = -1;
            emitArg(w, spec, arg);
        }
        return;
    }
    // What is left are the float conversions; a non-float argument is converted to double first.
    emitFloat(w, spec, asDouble(arg));
}

bool isConversion(char16_t c)
{
    return std::u16string_view(u"diuoxXcsSfFeEgGaAp").find(c) != std::u16string_view::npos;
}

// Where the conversions take their arguments from: a span of captured
// arguments or a C variable argument list.
class Arguments {
public:
    virtual ~Arguments() = default;
    // The argument of one conversion, or null when there is none left.
    virtual const KovFormatArg* take(const Spec& spec) = 0;

    // A "*" width or precision.
    bool takeInt(int& value)
    {
        Spec star;
        star.conversion = u'd';
        const KovFormatArg* arg = take(star);
        if (arg)
            value = static_cast<int>(asSigned(*arg));
        return arg != nullptr;
    }
};

class SpanArguments final : public Arguments {
public:
    explicit SpanArguments(std::span<const KovFormatArg> args) : args_(args) {}
    // Ignores the conversion: the arguments are used once each, in order, and null follows the
    // last.
    const KovFormatArg* take(const Spec&) override { return next_ < args_.size() ? &args_[next_++] : nullptr; }

private:
    std::span<const KovFormatArg> args_;
    size_t next_ = 0;
};

// Reads each argument with the C type its conversion and length letters
// name, text as the wide printf functions take it.
class VaArguments final : public Arguments {
public:
    // A copy of the caller's list, so the caller's own va_list is not advanced; the copy is ended
    // in the destructor.
    explicit VaArguments(va_list args) { va_copy(args_, args); }
    ~VaArguments() override { va_end(args_); }
    VaArguments(const VaArguments&) = delete;
    VaArguments& operator=(const VaArguments&) = delete;

    const KovFormatArg* take(const Spec& spec) override
    {
        using Length = Spec::Length;
        switch (spec.conversion) {
        case u'd':
        case u'i':
            // Any length other than plain and ll, the size letters included, reads a long.
            value_ = spec.length == Length::LongLong ? KovFormatArg(va_arg(args_, long long))
                : spec.length != Length::Plain   ? KovFormatArg(va_arg(args_, long))
                                                 : KovFormatArg(va_arg(args_, int));
            break;
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            value_ = spec.length == Length::LongLong ? KovFormatArg(va_arg(args_, unsigned long long))
                : spec.length != Length::Plain   ? KovFormatArg(va_arg(args_, unsigned long))
                                                 : KovFormatArg(va_arg(args_, unsigned int));
            break;
        case u'c':
        case u'C':
            value_ = KovFormatArg(static_cast<char16_t>(va_arg(args_, int)));
            break;
        case u's':
        case u'S':
            // %s without h reads a char16_t pointer; %hs, %hhs and %S read a char pointer.
            if (spec.conversion == u's' && spec.lengthShort == 0)
                value_ = KovFormatArg(va_arg(args_, const char16_t*));
            else
                value_ = KovFormatArg(va_arg(args_, const char*));
            break;
        case u'p':
            value_ = KovFormatArg(va_arg(args_, const void*));
            break;
        default:
            // The float conversions read a double.
            value_ = KovFormatArg(va_arg(args_, double));
            break;
        }
        // value_ is overwritten by each take, so the pointer holds only until the next one.
        return &value_;
    }

private:
    va_list args_;
    KovFormatArg value_{nullptr};
};

void format(char16_t* output, size_t capacity, const char16_t* format, Arguments& args)
{
    // Capacity 0 writes nothing, not even a terminator.
    if (capacity == 0)
        return;
    Writer w(output, capacity);
    auto takeInt = [&](int& value) { return args.takeInt(value); };

    // A null format gives an empty, terminated output.
    const char16_t* p = format ? format : u"";
    while (*p) {
        if (*p != u'%') {
            w.Put(*p++);
            continue;
        }
        // start is kept so an incomplete directive can be copied out as written.
        const char16_t* start = p++;
        if (*p == u'%') {
            w.Put(u'%');
            ++p;
            continue;
        }
        Spec spec;
        bool complete = true;
        for (;; ++p) {
            if (*p == u'-') spec.left = true;
            else if (*p == u'+') spec.plus = true;
            else if (*p == u' ') spec.space = true;
            else if (*p == u'#') spec.alternate = true;
            else if (*p == u'0') spec.zero = true;
            else break;
        }
        if (*p == u'*') {
            ++p;
            int width = 0;
            complete = takeInt(width);
            // A negative '*' width means left alignment: -5 gives a left-aligned width of 5.
            if (width < 0) {
                spec.left = true;
                width = -width;
            }
            spec.width = static_cast<size_t>(width);
        } else {
            while (*p >= u'0' && *p <= u'9')
                spec.width = std::min<size_t>(spec.width * 10 + (*p++ - u'0'), 100000);
        }
        if (*p == u'.') {
            ++p;
            spec.precision = 0;
            if (*p == u'*') {
                ++p;
                complete = takeInt(spec.precision) && complete;
                // A negative '*' precision counts as none.
                if (spec.precision < 0)
                    spec.precision = -1;
            } else {
                while (*p >= u'0' && *p <= u'9')
                    spec.precision = std::min(spec.precision * 10 + (*p++ - u'0'), 100000);
            }
        }
        if (p[0] == u'h' && p[1] == u'h') {
            spec.lengthShort = 2;
            p += 2;
        } else if (p[0] == u'h') {
            spec.lengthShort = 1;
            ++p;
        } else if (p[0] == u'I' && ((p[1] == u'6' && p[2] == u'4') || (p[1] == u'3' && p[2] == u'2'))) {
            spec.length = p[1] == u'6' ? Spec::Length::LongLong : Spec::Length::Plain;
            p += 3;
        } else {
            for (; *p == u'l' || *p == u'L' || *p == u'q' || *p == u'z' || *p == u'j' || *p == u't' || *p == u'w'
                 || *p == u'I';
                 ++p) {
                if (*p == u'l' && spec.length == Spec::Length::Plain)
                    spec.length = Spec::Length::Long;
                else if (*p == u'l' || *p == u'q' || *p == u'j' || *p == u'L')
                    spec.length = Spec::Length::LongLong;
                else if (*p == u'z' || *p == u't' || *p == u'I')
                    spec.length = Spec::Length::Size;
            }
        }
        spec.conversion = *p;
        if (*p == u'n') {
            // Skipped without taking an argument.
            ++p; // never writes through an argument
            continue;
        }
        // An argument is taken only for a known conversion whose '*' arguments all arrived; "%y"
        // is copied as "%y", and "%5" at the end of the format copies "%5".
        const KovFormatArg* arg = isConversion(*p) && complete ? args.take(spec) : nullptr;
        if (!arg) {
            // Unknown, unfinished or without an argument: copy it as written.
            const char16_t* end = *p ? p + 1 : p;
            for (const char16_t* q = start; q < end; ++q)
                w.Put(*q);
            p = end;
            continue;
        }
        ++p;
        emitArg(w, spec, *arg);
    }
    // Terminates and drops a surrogate half whose partner was cut.
    w.Finish();
}

} // namespace

void kovStrFormatV(char16_t* output, size_t capacity, const char16_t* format, std::span<const KovFormatArg> args)
{
    // A directive beyond the last given argument is copied as written.
    SpanArguments source(args);
    ::format(output, capacity, format, source);
}

void kovStrFormatVa(char16_t* output, size_t capacity, const char16_t* format, va_list args)
{
    // Each directive reads the next argument with the type it names, since the list carries no
    // count of its own.
    VaArguments source(args);
    ::format(output, capacity, format, source);
}
