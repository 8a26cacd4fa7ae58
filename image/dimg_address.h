#pragma once

#include <cstdint>

// `address` moved by `bytes` as a plain address. Row walks end one row past
// the block (before it, in a bottom-up image) and clipped-away rectangles may
// start outside their image; such addresses are computed but never
// dereferenced, which pointer arithmetic inside one array would not allow.
inline std::uint8_t* DimgAdvance(std::uint8_t* address, std::int64_t bytes)
{
    return reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(address) +
                                           static_cast<std::uintptr_t>(bytes));
}

inline const std::uint8_t* DimgAdvance(const std::uint8_t* address, std::int64_t bytes)
{
    return DimgAdvance(const_cast<std::uint8_t*>(address), bytes);
}
