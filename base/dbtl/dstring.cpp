/*
 * Implements DString's storage and comparisons. Assign, Append and _Replace grow the buffer
 * through Reserve, which rounds the size up to 32 bytes and copies the old chars into a fresh
 * counted array. They then write their bytes and re-terminate at length_. When the source text
 * lies inside the string's own buffer, it is first copied to a temporary DString. The static
 * comparisons return only 0 or 1 and check lengths before bytes, so they tell equality, not order.
 */
#include "base/dbtl/dstring.h"

#include "base/text/sjis.h"

#include <cstring>

namespace dbtl {

namespace {

std::size_t LengthOf(const char* text)
{
    // A null text counts as length 0, so Assign(nullptr) empties the string and Append(nullptr)
    // does nothing.
    return text ? std::strlen(text) : 0;
}

// Not const, because rcptr<char>::Unowned takes a char*.
char EmptyText[] = "";

// Only ASCII letters count here; bytes above 0x7F are never treated as letters.
bool IsUpper(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLower(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

DString& DString::operator=(const DString& other)
{
    // Self-assignment would hand this string's own buffer to Assign; skipping it avoids that copy.
    if (this != &other)
        Assign(other.Text());
    return *this;
}

DString::~DString()
{
    length_ = 0;
    capacity_ = 0;
    buffer_.Release();
}

void DString::Reserve(std::size_t n)
{
    // Rounds up to a multiple of 32: n = 33 gives 64 and n = 32 stays 32. n = 0 gives 0 and
    // returns without allocating.
    const std::size_t rounded = (n + 31) & ~std::size_t{31};
    if (rounded <= capacity_)
        return;
    // A new array is always made rather than the old one resized, so any rcptr copies of the old
    // buffer (from GetBuffer) keep the old chars.
    rcptr<char> larger;
    larger.Alloc(rounded);
    if (buffer_)
        std::memcpy(larger.Get(), buffer_.Get(), length_);
    // Terminates even a brand-new buffer (length_ 0 writes position 0), so Text() is valid right
    // after Reserve.
    larger[length_] = '\0';
    buffer_ = std::move(larger);
    capacity_ = rounded;
}

void DString::_Move(std::size_t count, std::size_t from, std::size_t to)
{
    std::memmove(buffer_.Get() + to, buffer_.Get() + from, count);
}

void DString::_Replace(std::size_t n, std::size_t m, const char* text)
{
    if (!text || n == 0) {
        length_ = 0;
        if (buffer_)
            buffer_[0] = '\0';
        return;
    }
    // Clamps m so that replacing more chars than exist replaces the whole string: length 3 with m
    // = 10 uses m = 3.
    if (m > length_)
        m = length_;
    // The text may lie inside this string's own buffer, which the steps
    // below move and replace: work from a copy then.
    const bool inside = buffer_ && text >= buffer_.Get() && text < buffer_.Get() + capacity_;
    DString copy;
    if (inside) {
        copy.Reserve(n + 1);
        std::memcpy(copy.buffer_.Get(), text, n);
        text = copy.buffer_.Get();
    }
    // Grows only when the result is longer or no buffer exists yet; the +1 keeps room for the
    // terminator. Length 5, m 2, n 4 reserves 8, which rounds to 32.
    if (m < n || !buffer_)
        Reserve(length_ + n - m + 1);
    // Shifts the kept tail (chars m to length_) so that it starts at n. memmove is used because
    // the ranges may overlap.
    if (n != m)
        _Move(length_ - m, m, n);
    std::memcpy(buffer_.Get(), text, n);
    // Length 5, m 2, n 4 gives 7; the terminator is rewritten there because the tail move did not
    // carry it.
    length_ = length_ + n - m;
    buffer_[length_] = '\0';
}

void DString::Assign(const char* text)
{
    // m = length_ replaces every current char, so the kept tail has zero length.
    _Replace(LengthOf(text), length_, text);
}

void DString::Append(const char* text)
{
    const std::size_t added = LengthOf(text);
    if (added == 0)
        return;
    DString copy;
    // Reserve may release the old buffer before the memcpy reads from it, so text inside that
    // buffer is copied out first.
    if (buffer_ && text >= buffer_.Get() && text < buffer_.Get() + capacity_) {
        copy.Assign(text);
        text = copy.Text();
    }
    Reserve(length_ + added + 1);
    std::memcpy(buffer_.Get() + length_, text, added);
    length_ += added;
    buffer_[length_] = '\0';
}

void DString::_UpdateLength()
{
    // Bounded by capacity_ so that a buffer written without a terminator is not read past its end.
    length_ = buffer_ ? strnlen(buffer_.Get(), capacity_) : 0;
    if (buffer_ && length_ == capacity_) {
        // The writer filled the whole buffer: keep the terminator invariant.
        length_ = capacity_ - 1;
        buffer_[length_] = '\0';
    }
}

rcptr<char> DString::GetBuffer() const
{
    return buffer_ ? buffer_ : rcptr<char>::Unowned(EmptyText);
}

bool DString::IsEqual(const char* text) const
{
    // Without a buffer the string is empty and equals only a null or empty text.
    if (!buffer_)
        return LengthOf(text) == 0;
    return Compare(Text(), text) == 0;
}

int DString::Compare(const char* a, const char* b)
{
    const std::size_t length = LengthOf(a);
    // Different lengths answer 1 at once, so "ab" against "abc" never reaches the byte loop.
    if (length != LengthOf(b))
        return 1;
    return CompareN(a, length, b);
}

int DString::CompareN(const char* a, std::size_t n, const char* b)
{
    if (n == 0)
        return 0;
    // Null counts as empty; n = 0 already returned equal above, even for null inputs.
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (std::size_t i = 0; i < n; ++i) {
        // Stopping at a's terminator within n is equal only if b ends at the same place.
        if (a[i] == '\0')
            return b[i] == '\0' ? 0 : 1;
        if (b[i] == '\0' || a[i] != b[i])
            return 1;
    }
    return 0;
}

int DString::CompareNNoCase(std::size_t n, const char* a, const char* b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    std::size_t i = 0;
    while (i < n) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (cb == 0)
            return ca == 0 ? 0 : 1;
        if (ca == 0)
            return 1;
        // Lead bytes are tested on b, and a double-byte pair must match a exactly in both bytes.
        // Case folding therefore never touches a trail byte that falls in the letter range.
        if (text::isSjisLeadByte(cb)) {
            if (ca != cb)
                return 1;
            // A lead byte right before the terminator ends the text there.
            if (b[i + 1] == '\0' || a[i + 1] == '\0')
                return a[i + 1] == b[i + 1] ? 0 : 1;
            if (a[i + 1] != b[i + 1])
                return 1;
            i += 2;
            continue;
        }
        // b holds a single byte here, so a lead byte in a is a mismatch.
        if (text::isSjisLeadByte(ca))
            return 1;
        // ASCII case folds by the offset of 32: 'A' (65) matches 'a' (97) in either direction.
        const bool same = ca == cb || (IsUpper(cb) && ca == cb + 32) || (IsLower(cb) && ca == cb - 32);
        if (!same)
            return 1;
        ++i;
    }
    return 0;
}

int DString::CompareNoCase(const char* a, const char* b)
{
    // The same length gate as Compare; lengths are in bytes, and case folding never changes a byte
    // count.
    const std::size_t length = LengthOf(a);
    if (length != LengthOf(b))
        return 1;
    return CompareNNoCase(length, a, b);
}

} // namespace dbtl
