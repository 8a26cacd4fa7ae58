#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/rcarray.h"

#include <cstddef>
#include <cstdint>

// The field codec of the engine's data files: byte i of a read at stream
// position p (relative to the stream's window) is XORed with (p + i) & 0xFF;
// the unscrambled values are little-endian. A failed or short read is a fatal
// engine error.

std::int64_t lfmReadData(void* buffer, std::int64_t n, dbtl::DData& stream);
std::uint8_t lfmReadU8(dbtl::DData& stream);
std::uint32_t lfmReadU32(dbtl::DData& stream);
float lfmReadF32(dbtl::DData& stream);
// A u32 length and that many bytes; a length beyond the stream's end is fatal.
void lfmReadString(dbtl::DData& stream, dbtl::DString& string);

// Reads a stored reference (address A, base B, count N): A = 0 gives an empty
// reference, otherwise N elements at A - B inside the loaded block, which must
// hold them whole and aligned (fatal otherwise). The reference does not own
// the elements.
void lfmReadRefChecked(void*& items, std::uint32_t& count, dbtl::DData& stream, unsigned char* loadedBase,
                       std::size_t loadedSize, std::size_t elementSize, std::size_t elementAlign);

template <class T>
void lfmReadRef(dbtl::rcarray<T>& out, dbtl::DData& stream, unsigned char* loadedBase, std::size_t loadedSize)
{
    void* items = nullptr;
    std::uint32_t count = 0;
    lfmReadRefChecked(items, count, stream, loadedBase, loadedSize, sizeof(T), alignof(T));
    out.items = dbtl::rcptr<T>::Unowned(static_cast<T*>(items));
    out.count = count;
}
