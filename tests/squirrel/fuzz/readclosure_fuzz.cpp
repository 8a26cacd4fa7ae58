// Reads arbitrary bytes as a compiled closure: the reader must accept or
// reject them with an error, never crash, read out of bounds or allocate
// without bound. What it accepts must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "squirrel/squirrel.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

SQInteger Read(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* in = static_cast<Input*>(up);
  size_t n = static_cast<size_t>(size) < in->size - in->pos ? static_cast<size_t>(size) : in->size - in->pos;
  if (n > 0) std::memcpy(buffer, in->data + in->pos, n);
  in->pos += n;
  return static_cast<SQInteger>(n);
}

SQInteger Write(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* out = static_cast<std::vector<uint8_t>*>(up);
  const auto* p = static_cast<const uint8_t*>(buffer);
  out->insert(out->end(), p, p + size);
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HSQUIRRELVM v = sq_open(64);
  Input in{data, size, 0};
  if (SQ_SUCCEEDED(sq_readclosure(v, Read, &in))) {
    std::vector<uint8_t> out;
    if (SQ_FAILED(sq_writeclosure(v, Write, &out)) || out.size() != in.pos ||
        std::memcmp(out.data(), data, out.size()) != 0) {
      std::abort();
    }
  }
  sq_close(v);
  return 0;
}
