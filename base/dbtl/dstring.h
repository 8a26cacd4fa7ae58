#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"

#include <cstddef>
#include <cstdint>

namespace dbtl {

// Counted 8-bit text in code page 932. The buffer always holds a terminator
// after the last char once it exists; its capacity grows in steps of 32 bytes.
// Copies get their own buffer, so changing one string never changes another.
class DString : public DObject {
public:
    DString() = default;
    explicit DString(const char* text) { Assign(text); }
    DString(const DString& other) : DObject() { Assign(other.Text()); }
    DString& operator=(const DString& other);
    ~DString() override;

    // Capacity at least n bytes, rounded up to a multiple of 32.
    void Reserve(std::size_t n);
    void Assign(const char* text);
    void Append(const char* text);
    // Replaces the first m chars by the first n chars of text; a null text or
    // n = 0 empties the string (keeping its buffer).
    void _Replace(std::size_t n, std::size_t m, const char* text);
    // After the buffer was written directly: length up to its first 0 byte.
    void _UpdateLength();

    // The chars as a counted text, or a shared empty text without a buffer.
    rcptr<char> GetBuffer() const;
    const char* Text() const { return buffer_ ? buffer_.Get() : ""; }
    std::size_t GetLength() const { return length_; }
    std::size_t GetCapacity() const { return capacity_; }

    bool IsEqual(const char* text) const;

    // 0 when equal, 1 when different (byte-exact).
    static int Compare(const char* a, const char* b);
    static int CompareN(const char* a, std::size_t n, const char* b);
    // 0 when equal ignoring the case of ASCII letters (double-byte characters
    // compare exactly), 1 when different.
    static int CompareNNoCase(std::size_t n, const char* a, const char* b);
    static int CompareNoCase(const char* a, const char* b);

private:
    void _Move(std::size_t count, std::size_t from, std::size_t to);

    rcptr<char> buffer_;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace dbtl
