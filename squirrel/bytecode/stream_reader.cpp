// Reader of the compiled-closure stream. It trusts nothing: every count is
// checked for sign, storage grows only with the data actually delivered (a
// count larger than the stream ends in a failed read, not a huge
// allocation), nesting is bounded, and every prototype is checked before the
// VM may run it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "squirrel/bytecode/proto_check.h"
#include "squirrel/bytecode/stream_format.h"
#include "squirrel/core/sharedstate.h"
#include "squirrel/core/sqstring.h"

namespace {

const std::u16string kCorrupted = u"invalid or corrupted closure stream";
const std::u16string kReadFailure = u"io error, read function failure, the origin stream could be corrupted/trucated";
// Fixed-size records are read in chunks of at most this many bytes.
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
  bool Bool() {
    uint8_t byte;
    Bytes(&byte, 1);
    if (byte > 1) throw SQStreamError{kCorrupted};
    return byte != 0;
  }
  void Tag(uint32_t tag) {
    if (Uint() != tag) throw SQStreamError{kCorrupted};
  }
  size_t Count() {
    int32_t n = Int();
    if (n < 0) throw SQStreamError{kCorrupted};
    return static_cast<size_t>(n);
  }

  Value Object() {
    switch (Uint()) {
      case OT_STRING: return String();
      case OT_INTEGER: return Value::Integer(Int());
      case OT_FLOAT: {
        uint32_t bits = Uint();
        SQFloat f;
        std::memcpy(&f, &bits, sizeof f);
        return Value::Float(f);
      }
      case OT_NULL: return Value();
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
    Tag(kStreamTagPart);
    size_t nliterals = Count(), nparameters = Count(), noutervalues = Count(), nlocalvarinfos = Count();
    size_t nlineinfos = Count(), ndefaultparams = Count(), ninstructions = Count(), nfunctions = Count();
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
    Tag(kStreamTagPart);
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
      lv._pos = Uint();
      lv._start_op = Uint();
      lv._end_op = Uint();
      f->_localvarinfos.push_back(std::move(lv));
    }
    Tag(kStreamTagPart);
    Records(nlineinfos, 8, [&](const uint8_t* p) {
      f->_lineinfos.push_back(SQLineInfo{static_cast<SQInteger>(Get32(p)), static_cast<SQInteger>(Get32(p + 4))});
    });
    Tag(kStreamTagPart);
    Records(ndefaultparams, 4, [&](const uint8_t* p) { f->_defaultparams.push_back(static_cast<SQInteger>(Get32(p))); });
    Tag(kStreamTagPart);
    Records(ninstructions, 8, [&](const uint8_t* p) {
      f->_instructions.push_back(SQInstruction{static_cast<int32_t>(Get32(p)), p[4], p[5], p[6], p[7]});
    });
    Tag(kStreamTagPart);
    for (size_t n = 0; n < nfunctions; ++n) f->_functions.push_back(Proto(depth + 1));
    f->_stacksize = Int();
    f->_bgenerator = Bool();
    f->_varparams = Bool();
    if (!sq_check_proto(*f)) throw SQStreamError{kCorrupted};
    return holder;
  }

 private:
  void Bytes(void* p, size_t n) {
    if (n == 0) return;
    if (_r(_up, p, static_cast<SQInteger>(n)) != static_cast<SQInteger>(n)) throw SQStreamError{kReadFailure};
  }

  // Reads count records of size bytes each, a chunk at a time (the chunk
  // buffer is kept from call to call).
  template <typename F>
  void Records(size_t count, size_t size, F&& record) {
    while (count > 0) {
      size_t n = count < kChunkBytes / size ? count : kChunkBytes / size;
      if (_chunk.size() < n * size) _chunk.resize(n * size);
      Bytes(_chunk.data(), n * size);
      for (size_t k = 0; k < n; ++k) record(_chunk.data() + k * size);
      count -= n;
    }
  }

  Value String() {
    size_t len = Count();
    _text.clear();
    Records(len, 2, [&](const uint8_t* p) { _text.push_back(static_cast<SQChar>(p[0] | p[1] << 8)); });
    return _ss->StringValue(_text);
  }

  SQSharedState* _ss;
  SQREADFUNC _r;
  SQUserPointer _up;
  std::vector<uint8_t> _chunk;
  std::u16string _text;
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
