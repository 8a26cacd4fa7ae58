// Reader of the compiled-closure stream. It trusts nothing: every count is
// checked for sign, storage grows only with the data actually delivered (a
// count larger than the stream ends in a failed read, not a huge
// allocation), nesting is bounded, and every prototype is checked before the
// VM may run it.
//
// Fields that always come together are asked of the read function in one
// call (the function call and its copy cost more than the field itself), but
// never a byte beyond what the stream must still hold: the host's stream may
// go on after the closure.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "squirrel/bytecode/proto_check.h"
#include "squirrel/bytecode/stream_format.h"
#include "squirrel/core/sharedstate.h"
#include "squirrel/core/sqstring.h"

namespace {

const std::u16string kCorrupted = u"invalid or corrupted closure stream";
const std::u16string kReadFailure = u"io error, read function failure, the origin stream could be corrupted/trucated";
// Arrays and strings are read in chunks of at most this many bytes.
constexpr size_t kChunkBytes = 1 << 16;
// Elements of a prototype's lists reserved before the data proves the count.
constexpr size_t kReserveAhead = 64;

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

class StreamReader {
 public:
  StreamReader(SQSharedState* ss, SQREADFUNC r, SQUserPointer up) : _ss(ss), _r(r), _up(up) {}

  void Marker() {
    uint8_t bytes[2];
    if (_r(_up, bytes, 2) != 2) throw SQStreamError{u"io error"};
    if (bytes[0] != 0xFA || bytes[1] != 0xFA) throw SQStreamError{u"invalid stream"};
  }
  uint32_t Uint() {
    uint8_t bytes[4];
    Bytes(bytes, 4);
    return Get32(bytes);
  }
  int32_t Int() { return static_cast<int32_t>(Uint()); }
  void Tag(uint32_t tag) {
    if (Uint() != tag) throw SQStreamError{kCorrupted};
  }
  size_t Count() { return CountOf(Uint()); }
  static size_t CountOf(uint32_t word) {
    if (static_cast<int32_t>(word) < 0) throw SQStreamError{kCorrupted};
    return word;
  }

  // Every object is followed by at least one more word (another object, a
  // field or a tag), so its type and the word after it are read at once; a
  // null object hands that word back to the next read.
  Value Object() {
    uint8_t head[8];
    Bytes(head, sizeof head);
    const uint32_t word = Get32(head + 4);
    switch (Get32(head)) {
      case OT_STRING: return String(CountOf(word));
      case OT_INTEGER: return Value::Integer(static_cast<int32_t>(word));
      case OT_FLOAT: {
        SQFloat f;
        std::memcpy(&f, &word, sizeof f);
        return Value::Float(f);
      }
      case OT_NULL:
        std::memcpy(_ahead, head + 4, 4);
        _aheadLen = 4;
        return Value();
      case OT_BOOL: throw SQStreamError{u"cannot serialize a bool"};
      default: throw SQStreamError{kCorrupted};
    }
  }

  Value Proto(int depth) {
    if (depth > kMaxProtoNesting) throw SQStreamError{kCorrupted};
    auto* f = new SQFunctionProto();
    Value holder = sq_value(f);
    Tag(kStreamTagPart);
    f->_sourcename = Object();
    f->_name = Object();
    // A tag, the eight counts, a tag.
    uint8_t counts[40];
    Bytes(counts, sizeof counts);
    if (Get32(counts) != kStreamTagPart) throw SQStreamError{kCorrupted};
    size_t nliterals = CountOf(Get32(counts + 4)), nparameters = CountOf(Get32(counts + 8));
    size_t noutervalues = CountOf(Get32(counts + 12)), nlocalvarinfos = CountOf(Get32(counts + 16));
    size_t nlineinfos = CountOf(Get32(counts + 20)), ndefaultparams = CountOf(Get32(counts + 24));
    size_t ninstructions = CountOf(Get32(counts + 28)), nfunctions = CountOf(Get32(counts + 32));
    if (Get32(counts + 36) != kStreamTagPart) throw SQStreamError{kCorrupted};
    // Room for what a small function holds; a count beyond the data only
    // ever costs this much before its read fails.
    f->_literals.reserve(std::min<size_t>(nliterals, kReserveAhead));
    f->_parameters.reserve(std::min<size_t>(nparameters, kReserveAhead));
    f->_outervalues.reserve(std::min<size_t>(noutervalues, kReserveAhead));
    f->_localvarinfos.reserve(std::min<size_t>(nlocalvarinfos, kReserveAhead));
    f->_lineinfos.reserve(std::min<size_t>(nlineinfos, kReserveAhead));
    f->_defaultparams.reserve(std::min<size_t>(ndefaultparams, kReserveAhead));
    f->_instructions.reserve(std::min<size_t>(ninstructions, kReserveAhead));
    f->_functions.reserve(std::min<size_t>(nfunctions, kReserveAhead));
    for (size_t n = 0; n < nliterals; ++n) f->_literals.push_back(Object());
    Tag(kStreamTagPart);
    for (size_t n = 0; n < nparameters; ++n) f->_parameters.push_back(Object());
    Tag(kStreamTagPart);
    for (size_t n = 0; n < noutervalues; ++n) {
      SQOuterVar ov;
      ov._type = static_cast<SQOuterType>(Uint());
      ov._src = Object();
      ov._name = Object();
      f->_outervalues.push_back(std::move(ov));
    }
    Tag(kStreamTagPart);
    for (size_t n = 0; n < nlocalvarinfos; ++n) {
      SQLocalVarInfo lv;
      lv._name = Object();
      uint8_t fields[12];
      Bytes(fields, sizeof fields);
      lv._pos = Get32(fields);
      lv._start_op = Get32(fields + 4);
      lv._end_op = Get32(fields + 8);
      f->_localvarinfos.push_back(std::move(lv));
    }
    Tag(kStreamTagPart);
    Array(f->_lineinfos, nlineinfos);
    Tag(kStreamTagPart);
    Array(f->_defaultparams, ndefaultparams);
    Tag(kStreamTagPart);
    Array(f->_instructions, ninstructions);
    Tag(kStreamTagPart);
    for (size_t n = 0; n < nfunctions; ++n) f->_functions.push_back(Proto(depth + 1));
    uint8_t tail[6];  // stack size and two flags
    Bytes(tail, sizeof tail);
    if (tail[4] > 1 || tail[5] > 1) throw SQStreamError{kCorrupted};
    f->_stacksize = static_cast<int32_t>(Get32(tail));
    f->_bgenerator = tail[4] != 0;
    f->_varparams = tail[5] != 0;
    if (!sq_check_proto(*f)) throw SQStreamError{kCorrupted};
    return holder;
  }

 private:
  void Bytes(void* p, size_t n) {
    auto* out = static_cast<uint8_t*>(p);
    if (_aheadLen > 0 && n > 0) {
      const size_t k = std::min(n, _aheadLen);
      std::memcpy(out, _ahead, k);
      std::memmove(_ahead, _ahead + k, _aheadLen - k);
      _aheadLen -= k;
      out += k;
      n -= k;
    }
    if (n == 0) return;
    if (_r(_up, out, static_cast<SQInteger>(n)) != static_cast<SQInteger>(n)) throw SQStreamError{kReadFailure};
  }

  // Reads count records straight into out, whose element is laid out as the
  // record is (32-bit little-endian fields; byte records elsewhere), a chunk
  // at a time.
  template <typename T>
  void Array(std::vector<T>& out, size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    while (count > 0) {
      const size_t done = out.size();
      const size_t n = std::min(count, kChunkBytes / sizeof(T));
      out.resize(done + n);
      Bytes(out.data() + done, n * sizeof(T));
      if constexpr (std::endian::native == std::endian::big) {
        for (size_t k = done; k < done + n; ++k) Swap32(out[k]);
      }
      count -= n;
    }
  }
  static void Swap32(SQInteger& n) { n = static_cast<SQInteger>(Get32(reinterpret_cast<const uint8_t*>(&n))); }
  static void Swap32(SQLineInfo& li) {
    Swap32(li._line);
    Swap32(li._op);
  }
  static void Swap32(SQInstruction& i) { i._arg1 = static_cast<int32_t>(Get32(reinterpret_cast<const uint8_t*>(&i._arg1))); }

  // The characters go straight into the text buffer, which grows a chunk at
  // a time with what the stream delivers.
  Value String(size_t len) {
    _text.clear();
    while (_text.size() < len) {
      const size_t done = _text.size();
      const size_t n = std::min(len - done, kChunkBytes / sizeof(SQChar));
      _text.resize(done + n);
      Bytes(_text.data() + done, n * sizeof(SQChar));
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (SQChar& c : _text) c = static_cast<SQChar>(c << 8 | c >> 8);
    }
    return _ss->StringValue(_text);
  }

  SQSharedState* _ss;
  SQREADFUNC _r;
  SQUserPointer _up;
  std::u16string _text;
  uint8_t _ahead[4];  // read early, not yet consumed
  size_t _aheadLen = 0;
};

}  // namespace

Value sq_read_closure_stream(SQSharedState* ss, SQREADFUNC r, SQUserPointer up) {
  StreamReader in(ss, r, up);
  in.Marker();
  in.Tag(kStreamTagHead);
  if (in.Int() != static_cast<int32_t>(sizeof(SQChar))) throw SQStreamError{kCorrupted};
  Value main = in.Proto(0);
  in.Tag(kStreamTagTail);
  if (!main._unVal.pFunctionProto->_outervalues.empty()) throw SQStreamError{kCorrupted};
  return main;
}
