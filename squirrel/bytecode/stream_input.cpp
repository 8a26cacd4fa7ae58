#include "squirrel/bytecode/stream_input.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "squirrel/bytecode/stream_format.h"

namespace {
const std::u16string kReadFailure = u"io error, read function failure, the origin stream could be corrupted/trucated";
}  // namespace

SQStreamInput::SQStreamInput(SQREADFUNC r, SQUserPointer up)
    : _r(r),
      _up(up),
      _units(new char16_t[kCapacity / sizeof(char16_t)]),
      _buf(reinterpret_cast<uint8_t*>(_units.get())) {}

size_t SQStreamInput::Read(uint8_t* dst, size_t need, size_t ask) {
  const SQInteger got = _r(_up, dst, static_cast<SQInteger>(ask));
  if (got < static_cast<SQInteger>(need) || got > static_cast<SQInteger>(ask)) throw SQStreamError{kReadFailure};
  return static_cast<size_t>(got);
}

void SQStreamInput::Refill(size_t n) {
  const size_t kept = Buffered();
  if (kept > 0 && _pos > 0) std::memmove(_buf, _buf + _pos, kept);
  const size_t want = static_cast<size_t>(std::max<uint64_t>(n, std::min<uint64_t>(Owed(), kCapacity)));
  _bufferStart += _pos;
  _pos = 0;
  _end = kept;
  if (want > kept) _end += Read(_buf + kept, n > kept ? n - kept : 0, want - kept);
}

void SQStreamInput::TakeInto(void* out, size_t n) {
  auto* dst = static_cast<uint8_t*>(out);
  const size_t fromBuffer = std::min(n, Buffered());
  std::memcpy(dst, _buf + _pos, fromBuffer);
  _pos += fromBuffer;
  dst += fromBuffer;
  n -= fromBuffer;
  if (n == 0) return;
  // What is left of a small record comes through the buffer, which then
  // also takes what follows; a large one goes straight to its storage.
  if (n < kCapacity / 2) {
    std::memcpy(dst, Take(n), n);
    return;
  }
  // The buffer is empty: the bytes read past it move its start.
  Read(dst, n, n);
  _bufferStart += _end + n;
  _pos = _end = 0;
}
