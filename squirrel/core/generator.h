// A generator: the saved frame of a generator function between resumes.
#pragma once

#include <vector>

#include "squirrel/core/frame.h"
#include "squirrel/core/refcounted.h"

struct SQGenerator final : SQCollectable {
  enum State { eRunning, eSuspended, eDead };

  static SQGenerator* Create(SQSharedState* ss, const Value& closure) { return new SQGenerator(ss, closure); }
  void Release() override { sq_delete_collectable(this); }
  void Finalize() override {
    Kill();
    _closure.Null();
  }
  void MarkChildren(SQGCMarker& m) override {
    m.Mark(_closure);
    for (const Value& v : _stack) m.Mark(v);
    for (const Value& v : _vargs) m.Mark(v);
  }
  void Kill() {
    _state = eDead;
    _stack.clear();
    _vargs.clear();
    _etraps.clear();
    _ci = CallInfo();
  }

  Value _closure;
  std::vector<Value> _stack;             // registers of the frame
  std::vector<Value> _vargs;             // its variable arguments
  std::vector<ExceptionTrap> _etraps;    // open traps, bases relative to the frame
  CallInfo _ci;                          // resume point
  State _state = eSuspended;

 private:
  SQGenerator(SQSharedState* ss, const Value& closure) : SQCollectable(ss), _closure(closure) {}
};

inline Value sq_value(SQGenerator* g) { return Value::Object(OT_GENERATOR, g); }
