// Writer of the compiled-closure stream: every field in file order, through
// the host's write function.
#include <cstring>
#include <vector>

#include "squirrel/bytecode/stream_format.h"
#include "squirrel/core/sqstring.h"
#include "squirrel/vm/vm.h"

namespace {

// Serializes a function prototype tree into the compiled-closure stream through the host's write
// function. sq_write_closure_stream writes the marker, head tag and character size, then Proto
// walks nested prototypes depth first. Every field goes out little-endian in the exact order the
// reader decodes it, and any short write throws SQStreamError.
class StreamWriter {
 public:
  StreamWriter(SQWRITEFUNC w, SQUserPointer up) : _w(w), _up(up) {}

  // sq_read_closure_stream reads these two bytes itself, before any tag, and rejects the stream
  // when either differs.
  void Marker() {
    uint8_t bytes[2] = {0xFA, 0xFA};
    if (_w(_up, bytes, 2) != 2) throw SQStreamError{u"io error"};
  }
  void Int(int32_t n) { Uint(static_cast<uint32_t>(n)); }
  void Uint(uint32_t n) {
    uint8_t bytes[4];
    Put32(bytes, n);
    Bytes(bytes, 4);
  }
  void Bool(bool b) {
    uint8_t byte = b ? 1 : 0;
    Bytes(&byte, 1);
  }
  // Sizes go out as signed 32-bit words; the reader treats a negative count as corruption.
  void Count(size_t n) { Int(static_cast<int32_t>(n)); }

  void Object(const SQObject& o) {
    switch (o._type) {
      case OT_STRING: {
        const SQString* s = o._unVal.pString;
        Uint(OT_STRING);
        Int(s->_len);
        // Each UTF-16 unit takes two bytes, low byte first. An empty string writes only its type
        // and length, since Bytes skips a zero-length write.
        std::vector<uint8_t> bytes(static_cast<size_t>(s->_len) * 2);
        for (SQInteger i = 0; i < s->_len; ++i) {
          bytes[static_cast<size_t>(i) * 2] = static_cast<uint8_t>(s->_val[i]);
          bytes[static_cast<size_t>(i) * 2 + 1] = static_cast<uint8_t>(s->_val[i] >> 8);
        }
        Bytes(bytes.data(), bytes.size());
        return;
      }
      case OT_INTEGER:
        Uint(OT_INTEGER);
        Int(o._unVal.nInteger);
        return;
      case OT_FLOAT: {
        uint32_t bits;
        // The float's bit pattern goes out as one 32-bit word, which the reader copies back into a
        // float.
        std::memcpy(&bits, &o._unVal.fFloat, sizeof bits);
        Uint(OT_FLOAT);
        Uint(bits);
        return;
      }
      case OT_NULL:
        Uint(OT_NULL);
        return;
      default:
        throw SQStreamError{u"cannot serialize a " + std::u16string(sq_typename(o._type))};
    }
  }

  // Eight bytes per instruction: _arg1 as a little-endian word, then the file opcode, _arg0, _arg2
  // and _arg3. The reader copies these bytes straight into its instruction records and swaps only
  // _arg1 on big-endian hosts, so this order must follow the record's layout.
  void Instructions(const SQProtoList<SQInstruction>& code) {
    std::vector<uint8_t> bytes(code.size() * 8);
    for (size_t n = 0; n < code.size(); ++n) {
      uint8_t* p = bytes.data() + n * 8;
      Put32(p, static_cast<uint32_t>(code[n]._arg1));
      p[4] = sq_file_opcode(code[n].op);
      p[5] = code[n]._arg0;
      p[6] = code[n]._arg2;
      p[7] = code[n]._arg3;
    }
    Bytes(bytes.data(), bytes.size());
  }

  // The order must match the reader's Proto and Lists. The tag after the names, the eight counts
  // and the tag after them form the 40 bytes the reader takes in one piece. Each list is closed by
  // a part tag except the nested functions, which are followed by the 6-byte tail whose flag bytes
  // must be 0 or 1.
  void Proto(const SQFunctionProto* f) {
    Uint(kStreamTagPart);
    Object(f->_sourcename);
    Object(f->_name);
    Uint(kStreamTagPart);
    Count(f->_literals.size());
    Count(f->_parameters.size());
    Count(f->_outervalues.size());
    Count(f->_localvarinfos.size());
    Count(f->_lineinfos.size());
    Count(f->_defaultparams.size());
    Count(f->_instructions.size());
    Count(f->_functions.size());
    Uint(kStreamTagPart);
    for (const Value& lit : f->_literals) Object(lit);
    Uint(kStreamTagPart);
    for (const Value& name : f->_parameters) Object(name);
    Uint(kStreamTagPart);
    for (const SQOuterVar& ov : f->_outervalues) {
      Uint(ov._type);
      Object(ov._src);
      Object(ov._name);
    }
    Uint(kStreamTagPart);
    for (const SQLocalVarInfo& lv : f->_localvarinfos) {
      Object(lv._name);
      Uint(lv._pos);
      Uint(lv._start_op);
      Uint(lv._end_op);
    }
    Uint(kStreamTagPart);
    for (const SQLineInfo& li : f->_lineinfos) {
      Int(li._line);
      Int(li._op);
    }
    Uint(kStreamTagPart);
    for (SQInteger reg : f->_defaultparams) Int(reg);
    Uint(kStreamTagPart);
    Instructions(f->_instructions);
    Uint(kStreamTagPart);
    for (const Value& nested : f->_functions) Proto(nested._unVal.pFunctionProto);
    Int(f->_stacksize);
    Bool(f->_bgenerator);
    Bool(f->_varparams);
  }

 private:
  static void Put32(uint8_t* p, uint32_t n) {
    p[0] = static_cast<uint8_t>(n);
    p[1] = static_cast<uint8_t>(n >> 8);
    p[2] = static_cast<uint8_t>(n >> 16);
    p[3] = static_cast<uint8_t>(n >> 24);
  }
  void Bytes(const void* p, size_t n) {
    if (n == 0) return;
    if (_w(_up, const_cast<void*>(p), static_cast<SQInteger>(n)) != static_cast<SQInteger>(n)) {
      throw SQStreamError{u"io error (write function failure)"};
    }
  }

  SQWRITEFUNC _w;
  SQUserPointer _up;
};

}  // namespace

void sq_write_closure_stream(const SQFunctionProto* main, SQWRITEFUNC w, SQUserPointer up) {
  StreamWriter out(w, up);
  out.Marker();
  out.Uint(kStreamTagHead);
  out.Int(static_cast<int32_t>(sizeof(SQChar)));
  out.Proto(main);
  out.Uint(kStreamTagTail);
}
