// The 2.2 instruction set: opcode numbers and the 8-byte instruction record.
#pragma once

#include <cstdint>

enum SQOpcode : uint8_t {
  _OP_LINE = 0x00,
  _OP_LOAD = 0x01,
  _OP_LOADINT = 0x02,
  _OP_LOADFLOAT = 0x03,
  _OP_DLOAD = 0x04,
  _OP_TAILCALL = 0x05,
  _OP_CALL = 0x06,
  _OP_PREPCALL = 0x07,
  _OP_PREPCALLK = 0x08,
  _OP_GETK = 0x09,
  _OP_MOVE = 0x0A,
  _OP_NEWSLOT = 0x0B,
  _OP_DELETE = 0x0C,
  _OP_SET = 0x0D,
  _OP_GET = 0x0E,
  _OP_EQ = 0x0F,
  _OP_NE = 0x10,
  _OP_ARITH = 0x11,
  _OP_BITW = 0x12,
  _OP_RETURN = 0x13,
  _OP_LOADNULLS = 0x14,
  _OP_LOADROOTTABLE = 0x15,
  _OP_LOADBOOL = 0x16,
  _OP_DMOVE = 0x17,
  _OP_JMP = 0x18,
  _OP_JNZ = 0x19,
  _OP_JZ = 0x1A,
  _OP_LOADFREEVAR = 0x1B,
  _OP_VARGC = 0x1C,
  _OP_GETVARGV = 0x1D,
  _OP_NEWTABLE = 0x1E,
  _OP_NEWARRAY = 0x1F,
  _OP_APPENDARRAY = 0x20,
  _OP_GETPARENT = 0x21,
  _OP_COMPARITH = 0x22,
  _OP_COMPARITHL = 0x23,
  _OP_INC = 0x24,
  _OP_INCL = 0x25,
  _OP_PINC = 0x26,
  _OP_PINCL = 0x27,
  _OP_CMP = 0x28,
  _OP_EXISTS = 0x29,
  _OP_INSTANCEOF = 0x2A,
  _OP_AND = 0x2B,
  _OP_OR = 0x2C,
  _OP_NEG = 0x2D,
  _OP_NOT = 0x2E,
  _OP_BWNOT = 0x2F,
  _OP_CLOSURE = 0x30,
  _OP_YIELD = 0x31,
  _OP_RESUME = 0x32,
  _OP_FOREACH = 0x33,
  _OP_POSTFOREACH = 0x34,
  _OP_DELEGATE = 0x35,
  _OP_CLONE = 0x36,
  _OP_TYPEOF = 0x37,
  _OP_PUSHTRAP = 0x38,
  _OP_POPTRAP = 0x39,
  _OP_THROW = 0x3A,
  _OP_CLASS = 0x3B,
  _OP_NEWSLOTA = 0x3C,
  // Instructions in memory only: sq_quicken gives them to a prototype's
  // instructions at its first call, and sq_file_opcode maps each back. The
  // operands stay those of the file instruction.
  // ARITH by operator.
  _OP_ADD = 0x40,
  _OP_SUB = 0x41,
  _OP_MUL = 0x42,
  _OP_DIV = 0x43,
  _OP_MOD = 0x44,
  // LOADINT or LOADFLOAT, then the ARITH after it that takes the constant as
  // its right operand (`n - 1`, `x * 0.5`), by the ARITH's operator.
  _OP_LOADINT_ADD = 0x45,
  _OP_LOADINT_SUB = 0x46,
  _OP_LOADINT_MUL = 0x47,
  _OP_LOADINT_DIV = 0x48,
  _OP_LOADINT_MOD = 0x49,
  _OP_LOADFLOAT_ADD = 0x4A,
  _OP_LOADFLOAT_SUB = 0x4B,
  _OP_LOADFLOAT_MUL = 0x4C,
  _OP_LOADFLOAT_DIV = 0x4D,
  // CMP, then the JZ after it that tests the result (an `if` or a loop's
  // condition).
  _OP_CMP_JZ = 0x4E,
  // LOADINT, then the CMP, CMP_JZ or BITW after it that takes the constant
  // as its right operand (`i < 10`, `i & 63`).
  _OP_LOADINT_CMP = 0x4F,
  _OP_LOADINT_CMP_JZ = 0x50,
  _OP_LOADINT_BITW = 0x51,
  // INCL or PINCL, then the JMP after it (a loop's counter and its jump back).
  _OP_INCL_JMP = 0x52,
  _OP_PINCL_JMP = 0x53,
  // LOADFREEVAR, then the GETK or PREPCALLK after it that reads a member of
  // the free variable into the same register (`outer.key`, `outer.key(...)`).
  _OP_LOADFREEVAR_GETK = 0x54,
  _OP_LOADFREEVAR_PREPCALLK = 0x55,
  // LOADFREEVAR, then the LOAD after it (`outer.key = ...` loads the
  // container and the key one after the other).
  _OP_LOADFREEVAR_LOAD = 0x56,
  // SET whose target register the next instruction overwrites at once
  // without reading it (an assignment statement): the fast path leaves the
  // assigned value out of it.
  _OP_SET_DISCARD = 0x57,
  // LOAD of a constant key, then the COMPARITH after it that takes the key
  // and stores its result over it (`member += value` in a method).
  _OP_LOAD_COMPARITH = 0x58,
  // LOADINT_BITW whose operator is `&` (`i & 63`).
  _OP_LOADINT_BAND = 0x59,
  // LOADINT_CMP_JZ whose comparison is `<` (`i < 10` as a loop's condition).
  _OP_LOADINT_LT_JZ = 0x5A,
  // INCL_JMP or PINCL_JMP whose jump lands on a LOADINT_LT_JZ that compares
  // the counter (`for (...; i < 10; i++)`): the condition runs without a
  // dispatch of its own.
  _OP_INCL_JMP_LT = 0x5B,
  _OP_PINCL_JMP_LT = 0x5C,
  // ADD, SUB, MUL, DIV or MOD, then the SET after it that stores the result
  // (`obj.key = a + b`).
  _OP_ADD_SET = 0x5D,
  _OP_SUB_SET = 0x5E,
  _OP_MUL_SET = 0x5F,
  _OP_DIV_SET = 0x60,
  _OP_MOD_SET = 0x61,
  // LOADINT, then the ARITH_SET after it (`obj.key = obj.key + 1`): the
  // constant, the arithmetic and the store in one dispatch.
  _OP_LOADINT_ADD_SET = 0x62,
  _OP_LOADINT_SUB_SET = 0x63,
  _OP_LOADINT_MUL_SET = 0x64,
  _OP_LOADINT_DIV_SET = 0x65,
  _OP_LOADINT_MOD_SET = 0x66,
};

// The file opcode of an instruction in memory.
inline uint8_t sq_file_opcode(uint8_t op) {
  switch (op) {
    case _OP_ADD: case _OP_SUB: case _OP_MUL: case _OP_DIV: case _OP_MOD:
    case _OP_ADD_SET: case _OP_SUB_SET: case _OP_MUL_SET: case _OP_DIV_SET: case _OP_MOD_SET: return _OP_ARITH;
    case _OP_LOADINT_ADD: case _OP_LOADINT_SUB: case _OP_LOADINT_MUL: case _OP_LOADINT_DIV: case _OP_LOADINT_MOD:
    case _OP_LOADINT_CMP: case _OP_LOADINT_CMP_JZ: case _OP_LOADINT_BITW: case _OP_LOADINT_BAND:
    case _OP_LOADINT_LT_JZ: case _OP_LOADINT_ADD_SET: case _OP_LOADINT_SUB_SET: case _OP_LOADINT_MUL_SET:
    case _OP_LOADINT_DIV_SET: case _OP_LOADINT_MOD_SET: return _OP_LOADINT;
    case _OP_LOADFLOAT_ADD: case _OP_LOADFLOAT_SUB: case _OP_LOADFLOAT_MUL: case _OP_LOADFLOAT_DIV: return _OP_LOADFLOAT;
    case _OP_CMP_JZ: return _OP_CMP;
    case _OP_INCL_JMP: case _OP_INCL_JMP_LT: return _OP_INCL;
    case _OP_PINCL_JMP: case _OP_PINCL_JMP_LT: return _OP_PINCL;
    case _OP_LOADFREEVAR_GETK: case _OP_LOADFREEVAR_PREPCALLK: case _OP_LOADFREEVAR_LOAD: return _OP_LOADFREEVAR;
    case _OP_SET_DISCARD: return _OP_SET;
    case _OP_LOAD_COMPARITH: return _OP_LOAD;
    default: return op;
  }
}

// BITW operator codes (arg3).
enum SQBitwiseOp : uint8_t { BW_AND = 0, BW_OR = 2, BW_XOR = 3, BW_SHIFTL = 4, BW_SHIFTR = 5, BW_USHIFTR = 6 };
// CMP operator codes (arg3).
enum SQCompareOp : uint8_t { CMP_G = 0, CMP_GE = 2, CMP_L = 3, CMP_LE = 4 };
// NEWSLOTA flags (arg0).
inline constexpr uint8_t NEW_SLOT_ATTRIBUTES_FLAG = 0x01;
inline constexpr uint8_t NEW_SLOT_STATIC_FLAG = 0x02;
// "No register" operand.
inline constexpr uint8_t SQ_NO_REG = 0xFF;

// In-memory record, identical to the compiled-closure file record.
struct SQInstruction {
  int32_t _arg1;
  uint8_t op;
  uint8_t _arg0;
  uint8_t _arg2;
  uint8_t _arg3;
};
static_assert(sizeof(SQInstruction) == 8);
