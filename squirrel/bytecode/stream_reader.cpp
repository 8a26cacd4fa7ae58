// Reader of the compiled-closure stream. It trusts nothing: every count is
// checked for sign, storage is sized or grown only by data actually
// delivered (a count larger than the stream ends in a failed read, not a
// huge allocation), nesting is bounded, and every prototype is checked
// before the VM may run it.
//
// Each count read tells the input how many bytes its records take at least,
// so that the input can ask the host for a whole prototype at once; records
// are then decoded straight from the input's buffer.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "squirrel/bytecode/proto_check.h"
#include "squirrel/bytecode/stream_format.h"
#include "squirrel/bytecode/stream_input.h"
#include "squirrel/core/sharedstate.h"
#include "squirrel/core/sqstring.h"

namespace {

const std::u16string kCorrupted = u"invalid or corrupted closure stream";
// Elements of a list reserved before the data proves the count.
constexpr size_t kReserveAhead = 64;

// Smallest encodings: a null object is its type alone; a prototype with
// empty lists is its tags, two null names, its counts and its tail.
constexpr uint64_t kMinObject = 4;
constexpr uint64_t kCountsBytes = 40;  // a tag, the eight counts, a tag
constexpr uint64_t kTailBytes = 6;     // stack size and two flags
constexpr uint64_t kMinProto = 4 + 2 * kMinObject + kCountsBytes + 7 * 4 + kTailBytes;
constexpr uint64_t kOuterBytes = 4 + 2 * kMinObject;  // kind, source, name
constexpr uint64_t kLocalBytes = kMinObject + 12;     // name, register, first and last op

size_t CountOf(uint32_t word) {
  if (static_cast<int32_t>(word) < 0) throw SQStreamError{kCorrupted};
  return word;
}

class StreamReader {
 public:
  StreamReader(SQSharedState* ss, SQREADFUNC r, SQUserPointer up) : _ss(ss), _in(r, up) {}

  // The head, the main prototype and the tail.
  Value Closure() {
    _in.Owe(4 + 4 + kMinProto + 4);
    Tag(kStreamTagHead);
    if (_in.Uint() != sizeof(SQChar)) throw SQStreamError{kCorrupted};
    Value main = Proto(0);
    Tag(kStreamTagTail);
    return main;
  }

 private:
  void Tag(uint32_t tag) {
    if (_in.Uint() != tag) throw SQStreamError{kCorrupted};
  }

  Value Object() {
    switch (_in.Uint()) {
      case OT_NULL: return Value();
      case OT_STRING:
        _in.Owe(4);
        return String(CountOf(_in.Uint()));
      case OT_INTEGER:
        _in.Owe(4);
        return Value::Integer(static_cast<int32_t>(_in.Uint()));
      case OT_FLOAT: {
        _in.Owe(4);
        const uint32_t word = _in.Uint();
        SQFloat f;
        std::memcpy(&f, &word, sizeof f);
        return Value::Float(f);
      }
      case OT_BOOL: throw SQStreamError{u"cannot serialize a bool"};
      default: throw SQStreamError{kCorrupted};
    }
  }

  // Reserves room for count elements when the buffered data proves that
  // many records (each at least recordBytes long); otherwise for what a small
  // function holds, so that a count beyond the data only ever costs that
  // much before its read fails.
  template <typename T>
  void Reserve(std::vector<T>& out, size_t count, uint64_t recordBytes) const {
    const bool proved = count * recordBytes <= _in.Buffered();
    out.reserve(proved ? count : std::min(count, kReserveAhead));
  }

  SQProtoCounts Counts() {
    const uint8_t* counts = _in.Take(kCountsBytes);
    if (sq_get32(counts) != kStreamTagPart || sq_get32(counts + 36) != kStreamTagPart) throw SQStreamError{kCorrupted};
    SQProtoCounts n;
    n.literals = CountOf(sq_get32(counts + 4));
    n.parameters = CountOf(sq_get32(counts + 8));
    n.outervalues = CountOf(sq_get32(counts + 12));
    n.localvarinfos = CountOf(sq_get32(counts + 16));
    n.lineinfos = CountOf(sq_get32(counts + 20));
    n.defaultparams = CountOf(sq_get32(counts + 24));
    n.instructions = CountOf(sq_get32(counts + 28));
    n.functions = CountOf(sq_get32(counts + 32));
    return n;
  }

  // The fewest bytes the lists of a prototype with these counts take.
  static uint64_t LeastListBytes(const SQProtoCounts& n) {
    return (uint64_t{n.literals} + n.parameters) * kMinObject + n.outervalues * kOuterBytes +
           n.localvarinfos * kLocalBytes + n.lineinfos * sizeof(SQLineInfo) + n.defaultparams * sizeof(SQInteger) +
           n.instructions * sizeof(SQInstruction) + n.functions * kMinProto;
  }

  // A prototype is allocated with its lists once the stream has delivered
  // the fewest bytes its counts promise, so its size is bounded by data that
  // exists. When that exceeds the read buffer, the lists grow with the data
  // instead and move into the prototype at the end.
  Value Proto(int depth) {
    if (depth > kMaxProtoNesting) throw SQStreamError{kCorrupted};
    Tag(kStreamTagPart);
    Value sourcename = Object();
    Value name = Object();
    const SQProtoCounts n = Counts();
    const uint64_t least = LeastListBytes(n);
    _in.Owe(least);
    _in.Prefetch();
    SQFunctionProto* f;
    Value holder;
    if (least <= SQStreamInput::kCapacity) {
      _in.Hold(static_cast<size_t>(least));
      f = SQFunctionProto::Create(n);
      holder = sq_value(f);
      Lists(*f, n, depth);
    } else {
      SQProtoLists lists;
      Reserve(lists._literals, n.literals, kMinObject);
      Reserve(lists._parameters, n.parameters, kMinObject);
      Reserve(lists._outervalues, n.outervalues, kOuterBytes);
      Reserve(lists._localvarinfos, n.localvarinfos, kLocalBytes);
      Reserve(lists._functions, n.functions, kMinProto);
      Lists(lists, n, depth);
      f = SQFunctionProto::Create(std::move(lists));
      holder = sq_value(f);
    }
    f->_sourcename = std::move(sourcename);
    f->_name = std::move(name);
    const uint8_t* tail = _in.Take(kTailBytes);
    if (tail[4] > 1 || tail[5] > 1) throw SQStreamError{kCorrupted};
    f->_stacksize = static_cast<int32_t>(sq_get32(tail));
    f->_bgenerator = tail[4] != 0;
    f->_varparams = tail[5] != 0;
    if (!sq_check_proto(*f)) throw SQStreamError{kCorrupted};
    return holder;
  }

  // Reads the lists into a prototype sized by the counts, or into growing
  // vectors.
  template <typename ProtoLists>
  void Lists(ProtoLists& f, const SQProtoCounts& n, int depth) {
    for (size_t i = 0; i < n.literals; ++i) Put(f._literals, i, Object());
    Tag(kStreamTagPart);
    for (size_t i = 0; i < n.parameters; ++i) Put(f._parameters, i, Object());
    Tag(kStreamTagPart);
    for (size_t i = 0; i < n.outervalues; ++i) {
      SQOuterVar ov;
      ov._type = static_cast<SQOuterType>(_in.Uint());
      ov._src = Object();
      ov._name = Object();
      Put(f._outervalues, i, std::move(ov));
    }
    Tag(kStreamTagPart);
    for (size_t i = 0; i < n.localvarinfos; ++i) {
      SQLocalVarInfo lv;
      lv._name = Object();
      const uint8_t* fields = _in.Take(12);
      lv._pos = sq_get32(fields);
      lv._start_op = sq_get32(fields + 4);
      lv._end_op = sq_get32(fields + 8);
      Put(f._localvarinfos, i, std::move(lv));
    }
    Tag(kStreamTagPart);
    Array(f._lineinfos, n.lineinfos);
    Tag(kStreamTagPart);
    Array(f._defaultparams, n.defaultparams);
    Tag(kStreamTagPart);
    Array(f._instructions, n.instructions);
    Tag(kStreamTagPart);
    for (size_t i = 0; i < n.functions; ++i) Put(f._functions, i, Proto(depth + 1));
  }

  template <typename T>
  static void Put(SQProtoList<T>& list, size_t i, T&& record) {
    list[i] = std::move(record);
  }
  template <typename T>
  static void Put(std::vector<T>& list, size_t, T&& record) {
    list.push_back(std::move(record));
  }

  // Reads the records of a list sized up front (count records, fewer bytes
  // than the read buffer holds) straight into it.
  template <typename T>
  void Array(SQProtoList<T>& out, size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    if (count > 0) std::memcpy(out.data(), _in.Take(count * sizeof(T)), count * sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
      for (T& record : out) Swap32(record);
    }
  }

  // Reads count records into a growing list, whose element is laid out as
  // the record is (32-bit little-endian fields; byte records elsewhere).
  // Records the buffer already holds are sized at once; others grow the
  // storage a chunk at a time with what the stream delivers.
  template <typename T>
  void Array(std::vector<T>& out, size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    if (count * sizeof(T) <= _in.Buffered()) {
      out.resize(count);
      if (count > 0) std::memcpy(out.data(), _in.Take(count * sizeof(T)), count * sizeof(T));
    } else {
      while (out.size() < count) {
        const size_t done = out.size();
        const size_t n = std::min(count - done, SQStreamInput::kCapacity / sizeof(T));
        out.resize(done + n);
        _in.TakeInto(out.data() + done, n * sizeof(T));
      }
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (T& record : out) Swap32(record);
    }
  }
  static void Swap32(SQInteger& n) { n = static_cast<SQInteger>(sq_get32(reinterpret_cast<const uint8_t*>(&n))); }
  static void Swap32(SQLineInfo& li) {
    Swap32(li._line);
    Swap32(li._op);
  }
  static void Swap32(SQInstruction& i) { i._arg1 = static_cast<int32_t>(sq_get32(reinterpret_cast<const uint8_t*>(&i._arg1))); }

  // A string that fits the buffer is interned straight from it (the buffer
  // holds 16-bit units at even offsets); a longer one is gathered in the
  // text buffer, which grows a chunk at a time with what the stream delivers.
  Value String(size_t len) {
    const size_t bytes = len * sizeof(SQChar);
    _in.Owe(bytes);
    if (std::endian::native == std::endian::little && bytes <= SQStreamInput::kCapacity) {
      const auto* units = reinterpret_cast<const SQChar*>(_in.Take(bytes));
      return sq_value(_ss->_stringtable.Add(units, static_cast<SQInteger>(len)));
    }
    _text.clear();
    while (_text.size() < len) {
      const size_t done = _text.size();
      const size_t n = std::min(len - done, SQStreamInput::kCapacity / sizeof(SQChar));
      _text.resize(done + n);
      _in.TakeInto(_text.data() + done, n * sizeof(SQChar));
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (SQChar& c : _text) c = static_cast<SQChar>(c << 8 | c >> 8);
    }
    return _ss->StringValue(_text);
  }

  SQSharedState* _ss;
  SQStreamInput _in;
  std::u16string _text;
};

}  // namespace

Value sq_read_closure_stream(SQSharedState* ss, SQREADFUNC r, SQUserPointer up) {
  uint8_t marker[2];
  if (r(up, marker, 2) != 2) throw SQStreamError{u"io error"};
  if (marker[0] != 0xFA || marker[1] != 0xFA) throw SQStreamError{u"invalid stream"};
  Value main = StreamReader(ss, r, up).Closure();
  if (!main._unVal.pFunctionProto->_outervalues.empty()) throw SQStreamError{kCorrupted};
  return main;
}
