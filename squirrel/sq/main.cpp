// sq: compiles and runs a script file. What `print` prints goes to standard
// output; an uncaught error goes to standard error with its call stack, and
// the exit code is non-zero.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "squirrel/core/numeric.h"
#include "squirrel/squirrel.h"

namespace {

std::string Utf8(const SQChar* s) { return s ? sq_utf16_to_utf8(s) : std::string("unknown"); }

void PrintFunc(HSQUIRRELVM, const SQChar* format, ...) {
  va_list args;
  va_start(args, format);
  // The language calls this as ("%s", text) only.
  const SQChar* text = va_arg(args, const SQChar*);
  va_end(args);
  (void)format;
  std::fputs(sq_utf16_to_utf8(text).c_str(), stdout);
  std::fputc('\n', stdout);
}

void CompileError(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  std::fprintf(stderr, "%s line = (%d) column = (%d) : error %s\n", Utf8(source).c_str(), line, column,
               Utf8(desc).c_str());
}

SQInteger RuntimeError(HSQUIRRELVM v) {
  const SQChar* message = nullptr;
  std::string text = "unknown";
  if (sq_gettop(v) >= 2) {
    if (SQ_SUCCEEDED(sq_getstring(v, 2, &message))) {
      text = Utf8(message);
    } else {
      sq_tostring(v, 2);
      if (SQ_SUCCEEDED(sq_getstring(v, -1, &message))) text = Utf8(message);
      sq_poptop(v);
    }
  }
  std::fprintf(stderr, "\nAN ERROR HAS OCCURED [%s]\n\nCALLSTACK\n", text.c_str());
  SQStackInfos si;
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
    std::fprintf(stderr, "*FUNCTION [%s()] %s line [%d]\n", Utf8(si.funcname).c_str(), Utf8(si.source).c_str(),
                 si.line);
  }
  return 0;
}

// Source files are UTF-8 (an optional BOM is skipped) or UTF-16LE with a BOM.
std::u16string DecodeSource(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string out;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return out;
  }
  std::string_view text(bytes);
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return sq_utf8_to_utf16(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sq FILE.nut\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "sq: cannot open %s\n", argv[1]);
    return 2;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string source = DecodeSource(bytes);
  std::u16string name = sq_utf8_to_utf16(argv[1]);

  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, PrintFunc);
  sq_setcompilererrorhandler(v, CompileError);
  sq_newclosure(v, RuntimeError, 0);
  sq_seterrorhandler(v);
  sq_enabledebuginfo(v, SQTrue);

  int status = 0;
  if (SQ_FAILED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), name.c_str(), SQTrue))) {
    status = 1;
  } else {
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) status = 1;
  }
  std::fflush(stdout);
  sq_close(v);
  return status;
}
