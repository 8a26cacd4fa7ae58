#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

// One argument of the printf-style formatter, captured with its real type so
// that a conversion can never read the wrong width. Text arguments are
// "%ls"-style UTF-16 (char16_t) or "%s"-style Shift-JIS (char); either prints
// as text whatever the conversion letter says.
struct KovFormatArg {
    enum class Kind : uint8_t { Signed, Unsigned, Float, WideText, NarrowText, WideChar, NarrowChar, Pointer };

    Kind kind;
    uint8_t bytes = 0; // width of an integer argument, for reinterpretation between %d and %u
    union {
        int64_t s;
        uint64_t u;
        double f;
        const char16_t* wide;
        const char* narrow;
        const void* pointer;
    };

    KovFormatArg(const char16_t* text) : kind(Kind::WideText), wide(text) {}
    KovFormatArg(char16_t* text) : kind(Kind::WideText), wide(text) {}
    KovFormatArg(const std::u16string& text) : kind(Kind::WideText), wide(text.c_str()) {}
    KovFormatArg(const char* text) : kind(Kind::NarrowText), narrow(text) {}
    KovFormatArg(char* text) : kind(Kind::NarrowText), narrow(text) {}
    KovFormatArg(const std::string& text) : kind(Kind::NarrowText), narrow(text.c_str()) {}
    KovFormatArg(char16_t c) : kind(Kind::WideChar), bytes(2), u(c) {}
    KovFormatArg(char c) : kind(Kind::NarrowChar), bytes(1), u(static_cast<unsigned char>(c)) {}
    KovFormatArg(bool b) : kind(Kind::Unsigned), bytes(1), u(b ? 1 : 0) {}
    KovFormatArg(std::nullptr_t) : kind(Kind::Pointer), pointer(nullptr) {}
    KovFormatArg(const void* p) : kind(Kind::Pointer), pointer(p) {}

    template <typename T>
        requires(std::is_integral_v<T> && std::is_signed_v<T>)
    KovFormatArg(T v) : kind(Kind::Signed), bytes(sizeof(T)), s(v) {}

    template <typename T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T>)
    KovFormatArg(T v) : kind(Kind::Unsigned), bytes(sizeof(T)), u(v) {}

    template <typename T>
        requires std::is_enum_v<T>
    KovFormatArg(T v) : KovFormatArg(static_cast<std::underlying_type_t<T>>(v)) {}

    template <typename T>
        requires std::is_floating_point_v<T>
    KovFormatArg(T v) : kind(Kind::Float), f(static_cast<double>(v)) {}
};

// Formats into `output` (capacity in UTF-16 units, terminator included).
// Conversions: d i u o x X c s S f F e E g G a A p %, with the flags
// "-+ #0", width and precision (also "*"), and the length letters
// hh h l ll L z j t I I32 I64 (only hh and h change the value). "%s" and "%ls"
// print text arguments (Shift-JIS narrow text is converted); "%n" prints
// nothing. A result longer than the capacity is cut at a character boundary.
// A conversion without an argument is copied as written.
void kovStrFormatV(char16_t* output, size_t capacity, const char16_t* format, std::span<const KovFormatArg> args);

// The same formatting for a caller handed a printf-style format and its C
// variable arguments (the script machine's print hook): each argument is
// read with the type its conversion and length letters name, as the wide
// printf functions do: %d %i int (l long, ll q j L I64 long long, z t I
// size), %u %o %x %X the unsigned ones, %c %C a char16_t as int, %s and %ls
// char16_t text, %S and %hs char (Shift-JIS) text, %p a pointer, the others
// double. The caller answers for the arguments matching the format.
void kovStrFormatVa(char16_t* output, size_t capacity, const char16_t* format, va_list args);

template <typename... Args>
void kovStrFormat(char16_t* output, size_t capacity, const char16_t* format, const Args&... args)
{
    const std::array<KovFormatArg, sizeof...(Args)> packed{KovFormatArg(args)...};
    kovStrFormatV(output, capacity, format, packed);
}
