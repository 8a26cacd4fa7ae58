#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbtl {

// Copies at most n - 1 chars and always terminates; n = 0 writes nothing.
void DStrCopyN(char* destination, const char* text, std::size_t n);

// Copy and append bounded by the destination array.
template <std::size_t N>
void DStrCopy(char (&destination)[N], const char* text)
{
    DStrCopyN(destination, text, N);
}

template <std::size_t N>
void DStrCat(char (&destination)[N], const char* text)
{
    std::size_t used = 0;
    while (used < N && destination[used] != '\0')
        ++used;
    if (used < N)
        DStrCopyN(destination + used, text, N - used);
}

// One 16-bit code per character: a lead byte and its trail give
// lead * 256 + trail. Reads at most n bytes and stops at the terminator (a
// lead byte right before it ends the text); `codes` must hold n + 1 codes.
// Returns the number of codes, which are followed by a 0 code.
std::size_t DSjisToCodes(const char* text, std::uint16_t* codes, std::size_t n);
std::vector<std::uint16_t> DSjisToCodesAll(const char* text);

// A code of 256 or more gives two bytes (high, then low), a smaller one one
// byte. Reads at most n codes and stops at a 0 code; `bytes` must hold
// 2 * n + 1 bytes. Returns the bytes written plus one (the terminator).
std::size_t DCodesToSjis(char* bytes, const std::uint16_t* codes, std::size_t n);
std::string DCodesToSjisAll(const std::vector<std::uint16_t>& codes);

} // namespace dbtl
