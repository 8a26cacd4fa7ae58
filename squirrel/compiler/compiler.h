// One-pass compiler from source text to a main function prototype.
#pragma once

#include <string>

#include "squirrel/core/function.h"

struct SQVM;

// Compiles the text delivered by read; on success `out` holds the prototype
// of the main function. On failure returns false with `error` set to the
// message (and line/column to where it happened).
bool sq_compile_source(SQVM* vm, SQLEXREADFUNC read, SQUserPointer up, const SQChar* sourcename,
                       bool lineinfo, Value& out, std::u16string& error, SQInteger& line, SQInteger& column);

// Text in memory as the compiler reads it: the units from p up to end, then
// 0, the end of the source. Its Read is the read function, the reader itself
// the user pointer.
struct SQBufferReader {
  const SQChar* p;
  const SQChar* end;
  static SQInteger Read(SQUserPointer up);
};
