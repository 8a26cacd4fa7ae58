// The compiled-closure stream: tags and limits shared by its writer and its
// reader. Multi-byte fields are little-endian; characters are UTF-16 units.
#pragma once

#include <cstdint>
#include <string>

#include "squirrel/core/function.h"

// Four-character tags, stored as 32-bit integers (so the bytes of the file
// read backwards).
inline constexpr uint32_t kStreamTagHead = 0x53514952;  // 'SQIR'
inline constexpr uint32_t kStreamTagPart = 0x50415254;  // 'PART'
inline constexpr uint32_t kStreamTagTail = 0x5441494C;  // 'TAIL'

// Deepest nesting of function prototypes a stream may hold; the compiler's
// own nesting limit stays below it.
inline constexpr int kMaxProtoNesting = 300;
// A frame's registers are named by one-byte operands.
inline constexpr SQInteger kMaxFrameRegisters = 256;

// An error while writing or reading a stream; the text becomes the VM's last
// error.
struct SQStreamError {
  std::u16string message;
};

// Writes the stream of a main function prototype through w. Throws
// SQStreamError.
void sq_write_closure_stream(const SQFunctionProto* main, SQWRITEFUNC w, SQUserPointer up);
// Reads a stream through r and returns its checked main prototype. Throws
// SQStreamError; nothing read so far survives.
Value sq_read_closure_stream(SQSharedState* ss, SQREADFUNC r, SQUserPointer up);
