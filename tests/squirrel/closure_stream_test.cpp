// Compiled closures: the stream layout, round trips, and a reader that
// rejects every malformed stream with an error.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "squirrel/squirrel.h"
#include "tests/squirrel/ignore_print.h"
#include "squirrel/vm/vm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// State that a test shares with the read callbacks: the stream being served, how far it has been
// read, and, for the strict reader in ReaderNeverAsksBeyondTheTail, where the closure ends and
// whether any request crossed that point. closureEnd defaults to SIZE_MAX, so a plain read can
// never set overreached.
struct ReadCursor {
  const Bytes* bytes;
  size_t pos = 0;
  size_t closureEnd = SIZE_MAX;
  bool overreached = false;  // asked for a byte past closureEnd
};

// Serves as many of the requested bytes as remain and returns that count. For example, with 10
// bytes left and 16 asked, it copies 10 and returns 10. At the end it returns 0, so a truncated
// stream reaches the VM as a short read. pos never passes the buffer size because n is bounded by
// what remains.
SQInteger ReadBytes(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* c = static_cast<ReadCursor*>(up);
  size_t n = std::min(static_cast<size_t>(size), c->bytes->size() - c->pos);
  if (n > 0) std::memcpy(buffer, c->bytes->data() + c->pos, n);
  c->pos += n;
  return static_cast<SQInteger>(n);
}

// Appends every byte it is given and always reports the full size, so a write through it never
// fails on the host side.
SQInteger WriteBytes(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* out = static_cast<Bytes*>(up);
  const auto* p = static_cast<const uint8_t*>(buffer);
  out->insert(out->end(), p, p + size);
  return size;
}

// Overwrites four bytes at an offset with n, low byte first. For example, 0x53514953 at offset 2
// becomes 53 49 51 53. at + 3 must lie inside b.
void Put32(Bytes& b, size_t at, uint32_t n) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(n >> (8 * k));
}

// Every test gets a fresh VM with an initial stack of 64, closed in TearDown. The helpers compile,
// write, read and run closures and read back errors, and each one restores the stack top it found,
// except Read on success, which leaves the closure on top.
class ClosureStream : public ::testing::Test {
 protected:
  void SetUp() override {
    v = sq_open(64);
    // Scripts such as kRichScript call print, so a print function is installed for them.
    sq_setprintfunc(v, IgnorePrint);
  }
  void TearDown() override { sq_close(v); }

  // Compiles src to a closure and returns its stream. The debug-info setting stays on the VM after
  // the call, so each call sets it again. Failures are recorded with EXPECT rather than stopping
  // the test, so a failed compile returns whatever bytes were written, possibly none.
  Bytes Compile(const std::u16string& src, bool debuginfo = false, const SQChar* name = u"a.nut") {
    sq_enabledebuginfo(v, debuginfo ? SQTrue : SQFalse);
    Bytes out;
    SQInteger top = sq_gettop(v);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), name, SQFalse)));
    EXPECT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, &out)));
    // Exactly one value, the compiled closure, must have been pushed. settop then drops it so the
    // caller's stack is unchanged.
    EXPECT_EQ(sq_gettop(v), top + 1);
    sq_settop(v, top);
    return out;
  }
  // The integer a script left in the root table's "result"; -1 when none.
  SQInteger RootResult() {
    // sq_get replaces the key with the value only on success. Resetting to the saved top drops the
    // root table and whatever is left in either case. n starts at -1 so a missing slot reads as
    // -1.
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, u"result", -1);
    SQInteger n = -1;
    if (SQ_SUCCEEDED(sq_get(v, -2))) sq_getinteger(v, -1, &n);
    sq_settop(v, top);
    return n;
  }
  // Reads a stream; on success the closure is left on the stack.
  SQRESULT Read(const Bytes& bytes) {
    // closureEnd stays at SIZE_MAX here, so this cursor only tracks position.
    ReadCursor cursor{&bytes};
    SQInteger top = sq_gettop(v);
    SQRESULT r = sq_readclosure(v, ReadBytes, &cursor);
    // The reader must leave the stack as it found it on failure and push exactly one closure on
    // success.
    EXPECT_EQ(sq_gettop(v), SQ_SUCCEEDED(r) ? top + 1 : top);
    return r;
  }
  std::u16string ReadError(const Bytes& bytes) {
    // Returns "(accepted)" after popping the loaded closure, so tests can compare one string
    // whether the stream is accepted or rejected.
    if (SQ_SUCCEEDED(Read(bytes))) {
      sq_poptop(v);
      return u"(accepted)";
    }
    return LastError();
  }
  std::u16string LastError() {
    // Pushes the last error, copies it if it is a string, and pops it again. Two calls in a row
    // therefore give the same text and leave the stack as it was, which lets the failure messages
    // call it twice in one expression.
    sq_getlasterror(v);
    const SQChar* s = u"(not a string)";
    sq_getstring(v, -1, &s);
    std::u16string out = s;
    sq_poptop(v);
    return out;
  }
  // Calls the closure on top with the root table; pops it.
  SQRESULT RunTop() {
    // The root table is the one argument, "this". No return value is pushed, so the final poptop
    // removes the closure whether the call succeeded or failed.
    sq_pushroottable(v);
    SQRESULT r = sq_call(v, 1, SQFalse, SQFalse);
    sq_poptop(v);
    return r;
  }

  // A main prototype to be built by hand: "this" as its one parameter, one
  // line info, the given code and frame size.
  struct HandProto {
    // Moved into SQFunctionProto::Create by Build, so a HandProto is spent once it is built.
    SQProtoLists lists;
    // Number of registers the frame gets. With the default of 4, registers 0 to 3 are valid, so
    // the cases below use 4 as the first register out of range.
    SQInteger stacksize;
    Value name;
    bool varparams = false;
  };
  HandProto Hand(std::vector<SQInstruction> code, SQInteger stacksize = 4) {
    HandProto p{{}, stacksize, v->SS()->StringValue(u"main")};
    p.lists._parameters.push_back(v->SS()->StringValue(u"this"));
    p.lists._lineinfos.push_back(SQLineInfo{1, 0});
    p.lists._instructions = std::move(code);
    return p;
  }
  // Turns a HandProto into a prototype held by a Value. It sets the source name to "hand.nut" and
  // copies the frame size, name and varargs flag after creation, since Create takes only the
  // lists.
  Value Build(HandProto&& p) {
    SQFunctionProto* f = SQFunctionProto::Create(std::move(p.lists));
    Value holder = sq_value(f);
    f->_sourcename = v->SS()->StringValue(u"hand.nut");
    f->_name = p.name;
    f->_stacksize = p.stacksize;
    f->_varparams = p.varparams;
    return holder;
  }
  Value MainProto(std::vector<SQInstruction> code, SQInteger stacksize = 4) {
    return Build(Hand(std::move(code), stacksize));
  }
  // The stream of a prototype, written without any checks.
  Bytes Write(const Value& proto) {
    // Wraps the prototype in a new closure just long enough to write it. Nothing checks the
    // prototype first, so malformed code reaches the stream exactly as it was built.
    sq_pushobject(v, sq_value(SQClosure::Create(v->SS(), proto._unVal.pFunctionProto)));
    Bytes out;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, &out)));
    sq_poptop(v);
    return out;
  }

  HSQUIRRELVM v = nullptr;
};

// Parameters come in the order a0, a1, a2, a3, while SQInstruction takes a1 first. a1 is the only
// 32-bit operand, used for jump offsets, literal indexes and constants. For example,
// Op(_OP_LOADINT, 5, 10) loads 10 into register 5.
constexpr SQInstruction Op(SQOpcode op, uint8_t a0 = 0, int32_t a1 = 0, uint8_t a2 = 0, uint8_t a3 = 0) {
  return SQInstruction{a1, op, a0, a2, a3};
}
// Ends almost every hand-built body, so code that should pass the checks does not run off its end.
constexpr SQInstruction kReturnNull = Op(_OP_RETURN, SQ_NO_REG);

// An empty script compiled without debug information, byte for byte.
const Bytes kEmptyScript = {
    0xFA, 0xFA, 0x52, 0x49, 0x51, 0x53, 0x02, 0x00, 0x00, 0x00, 0x54, 0x52, 0x41, 0x50,  // marker HEAD 2 PART
    0x10, 0x00, 0x00, 0x08, 0x05, 0x00, 0x00, 0x00, 0x61, 0x00, 0x2E, 0x00, 0x6E, 0x00, 0x75, 0x00, 0x74, 0x00,
    0x10, 0x00, 0x00, 0x08, 0x04, 0x00, 0x00, 0x00, 0x6D, 0x00, 0x61, 0x00, 0x69, 0x00, 0x6E, 0x00,
    0x54, 0x52, 0x41, 0x50,                                                                      // PART
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // counts
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x54, 0x52, 0x41, 0x50, 0x54, 0x52, 0x41, 0x50,                                              // literals
    0x10, 0x00, 0x00, 0x08, 0x04, 0x00, 0x00, 0x00, 0x74, 0x00, 0x68, 0x00, 0x69, 0x00, 0x73, 0x00,  // "this"
    0x54, 0x52, 0x41, 0x50, 0x54, 0x52, 0x41, 0x50,                                              // outers
    0x10, 0x00, 0x00, 0x08, 0x04, 0x00, 0x00, 0x00, 0x74, 0x00, 0x68, 0x00, 0x69, 0x00, 0x73, 0x00,  // local
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x54, 0x52, 0x41, 0x50, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                      // line 1 op 0
    0x54, 0x52, 0x41, 0x50,                                                                      // defaults
    0x54, 0x52, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x13, 0xFF, 0x00, 0x00,                      // RETURN
    0x54, 0x52, 0x41, 0x50, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                                  // stack 1
    0x4C, 0x49, 0x41, 0x54};                                                                     // TAIL

// Offsets in kEmptyScript.
constexpr size_t kCharSizeAt = 0x06;
// Offsets into kEmptyScript that the malformed-header cases overwrite with Put32. They must move
// with any change to that byte layout.
constexpr size_t kSourceNameLengthAt = 0x12;
// The parameter count follows four bytes later, as the "negative parameter count" case uses.
constexpr size_t kLiteralCountAt = 0x34;
constexpr size_t kLineInfoCountAt = 0x44;
constexpr size_t kInstructionCountAt = 0x4C;
// A single byte, so the case that targets it writes one byte, not four.
constexpr size_t kGeneratorFlagAt = 0xB4;
constexpr size_t kTailAt = 0xB6;

// Exercises every section of a prototype: literals, outers, defaults,
// varargs, generators, classes, nested functions, try and foreach.
const std::u16string kRichScript = uR"(
local big = 0x80000000
local text = "caf\xE9 \x263A"
function add(a, b = 10, c = 2.5) { return a + b + c }
function sum(...) { local s = 0; for (local i = 0; i < vargc; ++i) s += vargv[i]; return s }
function gen(n) { for (local i = 0; i < n; ++i) yield i * i }
local captured = 7
local f = function(x) : (captured, text) { return x + captured + text.len() }
class Point {
  x = 0; y = 0
  constructor(a, b) { x = a; y = b }
  function _add(o) { return Point(x + o.x, y + o.y) }
  static origin = "o"
}
local out = []
foreach (v in gen(4)) out.append(v)
try { throw "boom" } catch (e) { out.append(e) }
local p = Point(1, 2) + Point(3, 4)
print(big + " " + text.len() + " " + add(1) + " " + sum(1, 2, 3) + " " + f(1) + " " + p.x + p.y + " " + out.len())
)";

// Comparing whole streams means any change to the writer's format must also update kEmptyScript
// and the offsets above.
TEST_F(ClosureStream, EmptyScriptHasTheDocumentedLayout) {
  EXPECT_EQ(Compile(u""), kEmptyScript);
}

TEST_F(ClosureStream, RoundTripKeepsEveryFieldAndBehaviour) {
  // The first pass writes without debug information and the second with it, so both stream forms
  // must survive a read and a rewrite.
  for (bool debug : {false, true}) {
    Bytes first = Compile(kRichScript, debug);
    ASSERT_TRUE(SQ_SUCCEEDED(Read(first)));
    Bytes second;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, &second)));
    EXPECT_EQ(first, second);
    // gtest builds the streamed message only when the expectation fails, so LastError runs only
    // then.
    EXPECT_TRUE(SQ_SUCCEEDED(RunTop())) << std::string(LastError().begin(), LastError().end());
  }
}

// A function's first call gives its instructions opcodes of the VM's own;
// the stream written afterwards holds only the file's.
TEST_F(ClosureStream, ClosuresThatHaveRunWriteTheStreamTheyWereReadFrom) {
  const Bytes first = Compile(kRichScript);
  ASSERT_TRUE(SQ_SUCCEEDED(Read(first)));
  // Duplicates the loaded closure: RunTop runs and pops one copy, and the other stays on top to be
  // written.
  sq_push(v, -1);
  ASSERT_TRUE(SQ_SUCCEEDED(RunTop()));
  // Guards the premise: unless running actually rewrote the opcodes, the comparison below would
  // prove nothing.
  ASSERT_TRUE(v->GetUp(-1)._unVal.pClosure->Proto()->_quickened);
  Bytes second;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, &second)));
  EXPECT_EQ(first, second);
}

// Instructions the compiler never arranges so still run as written when a
// fused handler would take them together: a loop whose post-increment
// stores the old count back over the counter compares that old count, so
// with a limit of 1 it only ends through the inner test on r4 (after ten
// rounds), never through its own condition.
TEST_F(ClosureStream, HandWrittenLoopRunsAsWritten) {
  // Trace: r1 = 0, r4 = 0. Each round loads r2 = 1, compares into r3 and falls through. It
  // increments r4 and tests r4 < 10 via r5 and r6. PINCL then writes the old count 0 back into r1,
  // and the jump returns to the LOADINT of r2. After the tenth increment the JZ on r6 skips to the
  // return. Jumps count from the next instruction: JZ at index 8 with 2 lands on 11, and JMP at 10
  // with -9 lands on 2. A frame of 8 covers r0 to r6.
  Value proto = MainProto(
      {
          Op(_OP_LOADINT, 1, 0),               // counter
          Op(_OP_LOADINT, 4, 0),               // rounds
          Op(_OP_LOADINT, 2, 1),               // condition: counter < 1
          Op(_OP_CMP, 3, 2, 1, CMP_L),
          Op(_OP_JZ, 3, 6),
          Op(_OP_INCL, 4, 4, 0, 1),            // rounds++
          Op(_OP_LOADINT, 5, 10),              // rounds < 10, or leave
          Op(_OP_CMP, 6, 5, 4, CMP_L),
          Op(_OP_JZ, 6, 2),
          Op(_OP_PINCL, 1, 1, 0, 1),           // counter++ with the old count as result, over the counter
          Op(_OP_JMP, 0, -9),
          Op(_OP_RETURN, 1, 4),
      },
      8);
  sq_pushobject(v, sq_value(SQClosure::Create(v->SS(), proto._unVal.pFunctionProto)));
  sq_pushroottable(v);
  // With the return value requested, the result is pushed above the closure, so -1 reads it.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse))) << std::string(LastError().begin(), LastError().end());
  SQInteger rounds = -1;
  sq_getinteger(v, -1, &rounds);
  EXPECT_EQ(rounds, 10);
}

TEST_F(ClosureStream, LoadedClosureRunsLikeTheSource) {
  // Expected value: 3 * 10 + 4, where 4 comes from the default of a, since the inner function is
  // called with no arguments.
  Bytes bytes = Compile(u"::result <- [1, 2, 3].len() * 10 + (function(a = 4) { return a })()");
  ASSERT_TRUE(SQ_SUCCEEDED(Read(bytes)));
  ASSERT_TRUE(SQ_SUCCEEDED(RunTop()));
  EXPECT_EQ(RootResult(), 34);
}

// The host's stream may go on after the closure: the reader reads ahead, but
// never asks for a byte past the tail.
TEST_F(ClosureStream, ReaderNeverAsksBeyondTheTail) {
  // Marks any request that would end past closureEnd but still serves it. Detection therefore does
  // not change how the read proceeds.
  auto strict = [](SQUserPointer up, SQUserPointer buffer, SQInteger size) -> SQInteger {
    auto* c = static_cast<ReadCursor*>(up);
    if (c->pos + static_cast<size_t>(size) > c->closureEnd) c->overreached = true;
    return ReadBytes(up, buffer, size);
  };
  const Bytes closures[] = {kEmptyScript, Compile(kRichScript, false), Compile(kRichScript, true)};
  for (const Bytes& closure : closures) {
    Bytes bytes = closure;
    // Filler after the tail gives any read-ahead real bytes to take, so only the strict check, not
    // the end of the buffer, catches an overreach.
    bytes.insert(bytes.end(), 70000, 0x99);
    ReadCursor cursor{&bytes};
    cursor.closureEnd = closure.size();
    ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, strict, &cursor)));
    sq_poptop(v);
    EXPECT_FALSE(cursor.overreached);
    // The reader must stop exactly at the tail, leaving the host positioned at whatever follows.
    EXPECT_EQ(cursor.pos, closure.size());
  }
}

// A string and a code list each larger than what the reader buffers.
TEST_F(ClosureStream, RecordsLargerThanTheReadBufferLoad) {
  // Expected result: 12000 additions of 2 give 24000, plus a 40000-character string, giving 64000.
  std::u16string src = u"local text = \"" + std::u16string(40000, u'x') + u"\"\nlocal n = 0\n";
  for (int i = 0; i < 12000; ++i) src += u"n += 2\n";
  src += u"::result <- n + text.len()\n";
  Bytes bytes = Compile(src);
  // Makes sure the stream really is large enough to test oversized records before relying on it.
  ASSERT_GT(bytes.size(), size_t{150000});
  ASSERT_TRUE(SQ_SUCCEEDED(Read(bytes)));
  Bytes again;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, &again)));
  EXPECT_EQ(again, bytes);
  ASSERT_TRUE(SQ_SUCCEEDED(RunTop()));
  EXPECT_EQ(RootResult(), 64000);
}

TEST_F(ClosureStream, WriterErrors) {
  // A non-closure on top is refused, and the message names the value's type and shows the value.
  sq_pushinteger(v, 3);
  Bytes out;
  EXPECT_TRUE(SQ_FAILED(sq_writeclosure(v, WriteBytes, &out)));
  EXPECT_EQ(LastError(), u"wrong argument type, expected 'function' got '3'");
  sq_poptop(v);

  HandProto boolLiteral = Hand({Op(_OP_LOAD, 1, 0), kReturnNull});
  boolLiteral.lists._literals.push_back(Value::Bool(true));
  Value proto = Build(std::move(boolLiteral));
  // This closure stays on the stack for the two write-failure cases below, which fail before any
  // literal is reached.
  sq_pushobject(v, sq_value(SQClosure::Create(v->SS(), proto._unVal.pFunctionProto)));
  EXPECT_TRUE(SQ_FAILED(sq_writeclosure(v, WriteBytes, &out)));
  EXPECT_EQ(LastError(), u"cannot serialize a bool");

  // A negative return from the write function is reported as a plain "io error".
  auto refuse = [](SQUserPointer, SQUserPointer, SQInteger) -> SQInteger { return -1; };
  EXPECT_TRUE(SQ_FAILED(sq_writeclosure(v, refuse, nullptr)));
  EXPECT_EQ(LastError(), u"io error");
  // Accepts the first write and then returns 0. The counter lives in the int passed as the user
  // pointer.
  auto refuseAfterMarker = [](SQUserPointer up, SQUserPointer, SQInteger size) -> SQInteger {
    return (*static_cast<int*>(up))++ == 0 ? size : 0;
  };
  int calls = 0;
  EXPECT_TRUE(SQ_FAILED(sq_writeclosure(v, refuseAfterMarker, &calls)));
  EXPECT_EQ(LastError(), u"io error (write function failure)");
}

// Both messages are compared exactly, so they must match the VM's text character for character.
const std::u16string kCorrupted = u"invalid or corrupted closure stream";
const std::u16string kShortRead = u"io error, read function failure, the origin stream could be corrupted/trucated";

TEST_F(ClosureStream, MalformedHeadersAndCountsAreRejected) {
  struct Case {
    const char* what;
    size_t at;
    // For example, the bad-marker case writes 0xFB into byte 0 only, while 32-bit cases replace
    // four bytes.
    uint32_t value;  // written as 32 bits, or as one byte when byte is set
    bool byte;
    std::u16string error;
  };
  const Case cases[] = {
      {"bad marker", 0, 0xFB, true, u"invalid stream"},
      {"bad head tag", 2, 0x53514953, false, kCorrupted},
      {"one-byte characters", kCharSizeAt, 1, false, kCorrupted},
      {"four-byte characters", kCharSizeAt, 4, false, kCorrupted},
      {"bad part tag", 0x0A, 0x50415253, false, kCorrupted},
      {"bad tail tag", kTailAt, 0x5441494D, false, kCorrupted},
      {"string longer than the file", kSourceNameLengthAt, 0x7FFFFFFF, false, kShortRead},
      {"negative string length", kSourceNameLengthAt, 0xFFFFFFFF, false, kCorrupted},
      {"literal count larger than the file", kLiteralCountAt, 0x7FFFFFFF, false, kCorrupted},
      {"literal count a little larger than the file", kLiteralCountAt, 1000, false, kShortRead},
      {"line info count larger than the file", kLineInfoCountAt, 0x7FFFFFFF, false, kShortRead},
      {"instruction count larger than the file", kInstructionCountAt, 0x10000000, false, kShortRead},
      {"negative parameter count", kLiteralCountAt + 4, 0x80000000, false, kCorrupted},
      {"unknown object type", 0x0E, 0x08000011, false, kCorrupted},
      {"bool object", 0x0E, OT_BOOL, false, u"cannot serialize a bool"},
      {"table object", 0x0E, OT_TABLE, false, kCorrupted},
      {"flag byte neither 0 nor 1", kGeneratorFlagAt, 2, true, kCorrupted},
  };
  // Each case edits a fresh copy of kEmptyScript in one place. The expected errors depend on the
  // magnitude as well as the field: a literal count of 0x7FFFFFFF is rejected as corrupted, while
  // 1000 fails only as a short read.
  for (const Case& c : cases) {
    Bytes bytes = kEmptyScript;
    if (c.byte) bytes[c.at] = static_cast<uint8_t>(c.value);
    else Put32(bytes, c.at, c.value);
    EXPECT_EQ(ReadError(bytes), c.error) << c.what;
  }
}

TEST_F(ClosureStream, EveryTruncationIsRejected) {
  Bytes full = Compile(kRichScript, true);
  // Every prefix shorter than the full stream must fail. Cuts of 0 or 1 byte end inside the
  // two-byte marker and give "io error". Every longer cut gives the short-read message.
  for (size_t size = 0; size < full.size(); ++size) {
    Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    std::u16string error = ReadError(cut);
    EXPECT_EQ(error, size < 2 ? u"io error" : kShortRead) << "cut at " << size;
  }
  EXPECT_EQ(ReadError(full), u"(accepted)");
}

TEST_F(ClosureStream, PrototypesThatCouldMisleadTheVmAreRejected) {
  struct Case {
    const char* what;
    std::vector<SQInstruction> code;
    // A plain function pointer, so the tweaks must be capture-free lambdas. They reach the shared
    // state through the parameter instead.
    void (*tweak)(HandProto&, SQSharedState*);
  };
  auto none = [](HandProto&, SQSharedState*) {};
  const Case cases[] = {
      {"register beyond the frame", {Op(_OP_MOVE, 4, 0), kReturnNull}, none},
      {"literal beyond the table", {Op(_OP_LOAD, 1, 0), kReturnNull}, none},
      {"second literal of DLOAD", {Op(_OP_DLOAD, 1, 0, 2, 1), kReturnNull},
       [](HandProto& f, SQSharedState*) { f.lists._literals.push_back(Value::Integer(1)); }},
      {"literal operand of EQ", {Op(_OP_EQ, 1, 5, 2, 1), kReturnNull}, none},
      {"jump past the end", {Op(_OP_JMP, 0, 1), kReturnNull}, none},
      {"jump before the start", {Op(_OP_JZ, 1, -3), kReturnNull}, none},
      {"trap handler past the end", {Op(_OP_PUSHTRAP, 1, 7), kReturnNull}, none},
      {"unknown opcode", {Op(static_cast<SQOpcode>(0x3D)), kReturnNull}, none},
      {"code that runs off its end", {Op(_OP_LOADINT, 1, 5)}, none},
      {"no code", {}, none},
      {"free variable beyond the closure", {Op(_OP_LOADFREEVAR, 1, 0), kReturnNull}, none},
      {"nested function beyond the list", {Op(_OP_CLOSURE, 1, 0), kReturnNull}, none},
      {"call arguments beyond the frame", {Op(_OP_CALL, 1, 2, 3, 2), kReturnNull}, none},
      {"call without this", {Op(_OP_CALL, 1, 2, 3, 0), kReturnNull}, none},
      {"null range beyond the frame", {Op(_OP_LOADNULLS, 2, 3), kReturnNull}, none},
      {"foreach registers beyond the frame", {Op(_OP_FOREACH, 0, 1, 2), Op(_OP_POSTFOREACH, 0, 0), kReturnNull},
       none},
      {"foreach that skips past the end", {Op(_OP_FOREACH, 0, 0, 0), kReturnNull}, none},
      {"packed comparith registers", {Op(_OP_COMPARITH, 0, (9 << 16) | 1, 2, '+'), kReturnNull}, none},
      {"negative comparith operand", {Op(_OP_COMPARITH, 0, -1, 2, '+'), kReturnNull}, none},
      {"table size hint larger than the code", {Op(_OP_NEWTABLE, 1, 0x10000000), kReturnNull}, none},
      {"attribute register below zero", {Op(_OP_NEWSLOTA, NEW_SLOT_ATTRIBUTES_FLAG, 1, 0, 2), kReturnNull}, none},
      {"class base register", {Op(_OP_CLASS, 1, 9, SQ_NO_REG), kReturnNull}, none},
      {"returned register", {Op(_OP_RETURN, 1, 4)}, none},
      {"frame smaller than the parameters", {kReturnNull},
       [](HandProto& f, SQSharedState*) { f.stacksize = 0; }},
      {"frame larger than one-byte registers allow", {kReturnNull},
       [](HandProto& f, SQSharedState*) { f.stacksize = 257; }},
      {"no parameters", {kReturnNull}, [](HandProto& f, SQSharedState*) { f.lists._parameters.clear(); }},
      {"parameter name not a string", {kReturnNull},
       [](HandProto& f, SQSharedState*) { f.lists._parameters[0] = Value::Integer(1); }},
      {"local in a register beyond the frame", {kReturnNull},
       [](HandProto& f, SQSharedState* ss) { f.lists._localvarinfos.push_back({ss->StringValue(u"x"), 4, 0, 0}); }},
      {"local without a name", {kReturnNull},
       [](HandProto& f, SQSharedState*) { f.lists._localvarinfos.push_back({Value(), 1, 0, 0}); }},
      {"function name of another type", {kReturnNull},
       [](HandProto& f, SQSharedState*) { f.name = Value::Float(1.0f); }},
      {"main function with a free variable", {kReturnNull},
       [](HandProto& f, SQSharedState* ss) {
         // An outer value is given as capture kind, source and name. A main function has no
         // enclosing frame to take it from.
         f.lists._outervalues.push_back({otSYMBOL, ss->StringValue(u"x"), ss->StringValue(u"x")});
       }},
      {"defaults for every parameter", {kReturnNull},
       [](HandProto& f, SQSharedState*) { f.lists._defaultparams.push_back(1); }},
      {"defaults with varargs", {kReturnNull},
       [](HandProto& f, SQSharedState* ss) {
         // Adds a second parameter with a default so the default does not cover "this". The case
         // is then rejected for combining defaults with varargs.
         f.lists._parameters.push_back(ss->StringValue(u"a"));
         f.lists._defaultparams.push_back(1);
         f.varparams = true;
       }},
  };
  // Each prototype goes through Write, which performs no checks, so the rejection must come from
  // the reader alone.
  for (const Case& c : cases) {
    HandProto proto = Hand(c.code);
    c.tweak(proto, v->SS());
    EXPECT_EQ(ReadError(Write(Build(std::move(proto)))), kCorrupted) << c.what;
  }
}

// Each child has a frame of 2 inside a main function with a frame of 4. Captures are checked
// against main's frame: register 4 fails, while the valid case at the end captures register 3,
// beyond the child's own frame but inside main's.
TEST_F(ClosureStream, NestedCapturesAreCheckedAgainstTheEnclosingFrame) {
  struct Case {
    const char* what;
    SQOuterType kind;
    Value source;
    SQInteger defaultReg;
  };
  SQSharedState* ss = v->SS();
  const Case cases[] = {
      {"captured register beyond the frame", otLOCAL, Value::Integer(4), -1},
      {"captured outer beyond the closure", otOUTER, Value::Integer(0), -1},
      {"symbol that is not a name", otSYMBOL, Value::Integer(0), -1},
      {"unknown capture kind", static_cast<SQOuterType>(3), Value::Integer(0), -1},
      {"default value register beyond the frame", otLOCAL, Value::Integer(1), 4},
  };
  for (const Case& c : cases) {
    HandProto child = Hand({kReturnNull}, 2);
    child.lists._outervalues.push_back({c.kind, c.source, ss->StringValue(u"x")});
    // A default value register is a register of the enclosing frame, so 4 is one past main's
    // frame.
    if (c.defaultReg >= 0) {
      child.lists._parameters.push_back(ss->StringValue(u"a"));
      child.lists._defaultparams.push_back(c.defaultReg);
    }
    HandProto main = Hand({Op(_OP_CLOSURE, 1, 0), kReturnNull});
    main.lists._functions.push_back(Build(std::move(child)));
    EXPECT_EQ(ReadError(Write(Build(std::move(main)))), kCorrupted) << c.what;
  }
  HandProto valid = Hand({kReturnNull}, 2);
  valid.lists._outervalues.push_back({otLOCAL, Value::Integer(3), ss->StringValue(u"x")});
  HandProto main = Hand({Op(_OP_CLOSURE, 1, 0), kReturnNull});
  main.lists._functions.push_back(Build(std::move(valid)));
  EXPECT_EQ(ReadError(Write(Build(std::move(main)))), u"(accepted)");
}

TEST_F(ClosureStream, NestingDepthIsBounded) {
  // Builds a chain depth levels deep in which each prototype holds the previous one as its only
  // nested function, each with a one-register frame. The outermost is written.
  auto nest = [&](int depth) {
    Value inner = MainProto({kReturnNull}, 1);
    for (int d = 0; d < depth; ++d) {
      HandProto outer = Hand({kReturnNull}, 1);
      outer.lists._functions.push_back(inner);
      inner = Build(std::move(outer));
    }
    return Write(inner);
  };
  // A depth of 200 must load and 400 must be refused as corrupted.
  EXPECT_EQ(ReadError(nest(200)), u"(accepted)");
  EXPECT_EQ(ReadError(nest(400)), kCorrupted);
}

// Code that passes the checks but breaks what the compiler guarantees must
// still leave the VM sound.
TEST_F(ClosureStream, HostileButWellFormedCodeStaysSafe) {
  // APPENDARRAY on something that is not an array.
  ASSERT_TRUE(SQ_SUCCEEDED(Read(Write(MainProto({Op(_OP_LOADINT, 1, 5), Op(_OP_APPENDARRAY, 1, 2), kReturnNull})))));
  // The append is refused at run time with an error rather than acting on the integer.
  EXPECT_TRUE(SQ_FAILED(RunTop()));
  EXPECT_EQ(LastError(), u"internal vm error, appending to a integer");

  // Closing more try blocks than are open.
  ASSERT_TRUE(SQ_SUCCEEDED(Read(Write(MainProto({Op(_OP_POPTRAP, 5), kReturnNull})))));
  // Removing traps that were never pushed still lets the function return normally.
  EXPECT_TRUE(SQ_SUCCEEDED(RunTop()));

  // A function that returns with its try block open: a later error of its
  // caller must not land in that function's handler.
  HandProto main = Hand({Op(_OP_CLOSURE, 1, 0), Op(_OP_MOVE, 2, 0), Op(_OP_CALL, 3, 1, 2, 1),
                         Op(_OP_LOADINT, 3, 9), Op(_OP_THROW, 3), kReturnNull});
  main.lists._functions.push_back(MainProto({Op(_OP_PUSHTRAP, 1, 0), kReturnNull}, 2));
  ASSERT_TRUE(SQ_SUCCEEDED(Read(Write(Build(std::move(main))))));
  EXPECT_TRUE(SQ_FAILED(RunTop()));
  sq_getlasterror(v);
  SQInteger thrown = 0;
  sq_getinteger(v, -1, &thrown);
  // The thrown 9 must reach the caller as the last error, not be caught by the trap the child left
  // behind.
  EXPECT_EQ(thrown, 9);
  sq_poptop(v);

  // A call whose callee register lies inside the callee's own frame: the
  // callee overwrites the only reference to its closure and keeps running.
  HandProto selfish =
      Hand({Op(_OP_LOADINT, 1, 7), Op(_OP_CLOSURE, 1, 0), Op(_OP_LOADINT, 1, 8), Op(_OP_RETURN, 1, 1)}, 2);
  selfish.lists._functions.push_back(MainProto({kReturnNull}, 1));
  // The caller passes argument base 1, so the callee's r1 is the caller's r2, the very register
  // that holds the callee's closure.
  HandProto caller = Hand({Op(_OP_CLOSURE, 2, 0), Op(_OP_MOVE, 1, 0), Op(_OP_CALL, 3, 2, 1, 1), Op(_OP_RETURN, 1, 3)});
  caller.lists._functions.push_back(Build(std::move(selfish)));
  ASSERT_TRUE(SQ_SUCCEEDED(Read(Write(Build(std::move(caller))))));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
  SQInteger result = 0;
  sq_getinteger(v, -1, &result);
  EXPECT_EQ(result, 8);
  // Pops the returned value and the caller closure.
  sq_pop(v, 2);

  // A main function that declares default values, which a loaded closure
  // never carries.
  HandProto defaults = Hand({kReturnNull});
  defaults.lists._parameters.push_back(v->SS()->StringValue(u"a"));
  // Parameters become "this" and "a", with one default. A call that passes only "this" then fails
  // with a parameter-count error instead of using the default.
  defaults.lists._defaultparams.push_back(1);
  ASSERT_TRUE(SQ_SUCCEEDED(Read(Write(Build(std::move(defaults))))));
  EXPECT_TRUE(SQ_FAILED(RunTop()));
  EXPECT_EQ(LastError(), u"wrong number of parameters");
  // Every read and run above left the stack as it found it.
  EXPECT_EQ(sq_gettop(v), 0);
}

}  // namespace
