// sq: runs a script file, source or compiled; with -c compiles a source file
// to a compiled one. What `print` prints goes to standard output as it is
// (scripts end their own lines); an uncaught error goes to standard error with
// its call stack, and the exit code is non-zero. -d compiles with debug
// information: line instructions, which the debug hook's line events need.
// Line and local tables are kept either way, so error reports name their lines.
//
//   sq [-d] FILE.nut | FILE.cnut
//   sq -c [-d] -o OUT.cnut IN.nut
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

bool IsCompiled(const std::string& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFA &&
         static_cast<unsigned char>(bytes[1]) == 0xFA;
}

bool ReadFile(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

struct MemoryStream {
  const std::string& bytes;
  size_t pos;
};

SQInteger ReadMemory(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* m = static_cast<MemoryStream*>(up);
  if (size < 0 || static_cast<size_t>(size) > m->bytes.size() - m->pos) return -1;
  std::memcpy(buffer, m->bytes.data() + m->pos, static_cast<size_t>(size));
  m->pos += static_cast<size_t>(size);
  return size;
}

SQInteger WriteFile(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  return std::fwrite(buffer, 1, static_cast<size_t>(size), static_cast<std::FILE*>(up)) == static_cast<size_t>(size)
             ? size
             : -1;
}

std::string LastError(HSQUIRRELVM v) {
  sq_getlasterror(v);
  const SQChar* text = nullptr;
  std::string message = SQ_SUCCEEDED(sq_getstring(v, -1, &text)) ? Utf8(text) : std::string("unknown");
  sq_poptop(v);
  return message;
}

// Pushes the main closure of a source or compiled file.
bool Load(HSQUIRRELVM v, const char* path, const std::string& bytes) {
  if (IsCompiled(bytes)) {
    MemoryStream stream{bytes, 0};
    if (SQ_SUCCEEDED(sq_readclosure(v, ReadMemory, &stream))) return true;
    std::fprintf(stderr, "sq: %s: %s\n", path, LastError(v).c_str());
    return false;
  }
  std::u16string source = DecodeSource(bytes);
  std::u16string name = sq_utf8_to_utf16(path);
  return SQ_SUCCEEDED(
      sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), name.c_str(), SQTrue));
}

// Writes the closure on top of the stack to path, through a temporary file
// so that a failed write never leaves a truncated output.
bool Save(HSQUIRRELVM v, const std::string& path) {
  std::string temp = path + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "sq: cannot create %s\n", temp.c_str());
    return false;
  }
  bool ok = SQ_SUCCEEDED(sq_writeclosure(v, WriteFile, out));
  std::string error = ok ? std::string() : LastError(v);
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    error = "write failure";
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot rename the output";
  }
  if (!ok) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "sq: %s: %s\n", path.c_str(), error.c_str());
  }
  return ok;
}

int Usage() {
  std::fprintf(stderr, "usage: sq [-d] FILE.nut|FILE.cnut\n       sq -c [-d] -o OUT.cnut IN.nut\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool compile = false;
  bool debuginfo = false;
  std::string output;
  const char* input = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-c") == 0) {
      compile = true;
    } else if (std::strcmp(argv[i], "-d") == 0) {
      debuginfo = true;
    } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (argv[i][0] != '-' && !input) {
      input = argv[i];
    } else {
      return Usage();
    }
  }
  if (!input || compile != !output.empty()) return Usage();
  std::string bytes;
  if (!ReadFile(input, bytes)) {
    std::fprintf(stderr, "sq: cannot open %s\n", input);
    return 2;
  }

  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, PrintFunc);
  sq_setcompilererrorhandler(v, CompileError);
  sq_newclosure(v, RuntimeError, 0);
  sq_seterrorhandler(v);
  sq_enabledebuginfo(v, debuginfo ? SQTrue : SQFalse);

  int status = 0;
  if (!Load(v, input, bytes)) {
    status = 1;
  } else if (compile) {
    if (!Save(v, output)) status = 1;
  } else {
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) status = 1;
  }
  std::fflush(stdout);
  sq_close(v);
  return status;
}
