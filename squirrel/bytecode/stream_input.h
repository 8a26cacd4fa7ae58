// Buffered input of the compiled-closure stream. The host's read function is
// asked for as much as the stream is already known to hold, so a prototype
// comes in one or two calls instead of one per field; it is never asked for a
// byte beyond that, because the host's stream may go on after the closure.
//
// The reader tells the input what the data it has decoded promises (`Owe`):
// a count of records promises at least their smallest encoding. Such a
// promise only widens later requests; a count larger than the stream still
// ends in a failed read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "squirrel/squirrel.h"

// A 32-bit little-endian field.
inline uint32_t sq_get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

class SQStreamInput {
 public:
  // Bytes the buffer holds; a request for more goes to the read function in
  // pieces of at most this size.
  static constexpr size_t kCapacity = size_t{1} << 16;

  SQStreamInput(SQREADFUNC r, SQUserPointer up);

  // The stream holds at least this many more bytes beyond those promised so
  // far (promises already passed count for nothing).
  void Owe(uint64_t bytes) { _promisedEnd = std::max(_promisedEnd, Position()) + bytes; }
  // Bytes that have been read and not yet taken.
  size_t Buffered() const { return _end - _pos; }
  // Reads ahead as far as is promised (up to the capacity) once little is
  // left buffered, so that the caller can size storage by what is buffered.
  // (Refilling moves what is left to the front, hence the wait.)
  void Prefetch() {
    if (Buffered() < Owed() && Buffered() < kCapacity / 16) Refill(0);
  }

  // Makes at least n bytes (n <= kCapacity) buffered, so that storage sized
  // by them is backed by data the stream has delivered.
  void Hold(size_t n) {
    if (Buffered() < n) Refill(n);
  }

  // The next n bytes (n <= kCapacity), valid until the next call. Their
  // address is a multiple of 2 when every earlier take was of an even size.
  const uint8_t* Take(size_t n) {
    if (Buffered() < n) Refill(n);
    const uint8_t* p = _buf + _pos;
    _pos += n;
    return p;
  }
  // The next n bytes of any size, copied to out.
  void TakeInto(void* out, size_t n);
  uint32_t Uint() { return sq_get32(Take(4)); }

 private:
  // Stream offset of the next byte to take.
  uint64_t Position() const { return _bufferStart + _pos; }
  // Bytes promised beyond the next byte to take.
  uint64_t Owed() const { return _promisedEnd > Position() ? _promisedEnd - Position() : 0; }
  // Makes at least n bytes buffered, asking for up to what is promised.
  void Refill(size_t n);
  // One call of the read function into dst: at least need bytes, at most ask.
  size_t Read(uint8_t* dst, size_t need, size_t ask);

  SQREADFUNC _r;
  SQUserPointer _up;
  // Storage of 16-bit units so that strings can be read in place.
  std::unique_ptr<char16_t[]> _units;
  uint8_t* const _buf;
  size_t _pos = 0;
  size_t _end = 0;
  uint64_t _bufferStart = 0;  // stream offset of _buf[0]
  uint64_t _promisedEnd = 0;  // stream offset up to which the stream must reach
};
