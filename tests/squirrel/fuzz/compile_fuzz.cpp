// Compiles arbitrary text: the compiler must answer with a result or an
// error, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "squirrel/squirrel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string source;
  for (size_t i = 0; i + 1 < size; i += 2) source.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  HSQUIRRELVM v = sq_open(64);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), u"fuzz", SQFalse))) {
    sq_poptop(v);
  }
  sq_close(v);
  return 0;
}
