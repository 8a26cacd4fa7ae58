// Host memory block owned by the VM, with an optional delegate and release hook.
#pragma once

#include <cstdlib>

#include "squirrel/core/table.h"

struct SQUserData final : SQCollectable {
  SQTable* _delegate = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQUserPointer _typetag = nullptr;
  SQUnsignedInteger _size = 0;
  unsigned char* _data = nullptr;

  static SQUserData* Create(SQSharedState* ss, SQUnsignedInteger size);
  ~SQUserData() override;
  void Release() override { sq_delete_collectable(this); }
  void Finalize() override;
  void MarkChildren(SQGCMarker& m) override { m.Mark(_delegate); }

 private:
  explicit SQUserData(SQSharedState* ss) : SQCollectable(ss) {}
};

inline Value sq_value(SQUserData* u) { return Value::Object(OT_USERDATA, u); }
