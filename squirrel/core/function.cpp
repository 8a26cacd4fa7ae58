#include "squirrel/core/function.h"

SQInteger SQFunctionProto::GetLine(SQInteger ip) const {
  if (_lineinfos.empty()) return 0;
  SQInteger line = _lineinfos[0]._line;
  for (size_t j = 1; j < _lineinfos.size(); ++j) {
    if (_lineinfos[j]._op < ip) line = _lineinfos[j]._line;
    else break;
  }
  return line;
}

SQClosure* SQClosure::Create(SQSharedState* ss, SQFunctionProto* proto) {
  SQClosure* c = new SQClosure(ss);
  c->_function = sq_value(proto);
  return c;
}
