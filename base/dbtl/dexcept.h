#pragma once

#include "base/dbtl/dobject.h"

namespace dbtl {

// The library's exception: a name of at most 255 chars, thrown by value.
class DExcept : public DObject {
public:
    explicit DExcept(const char* name);
    const char* GetName() const { return name_; }

private:
    char name_[256];
};

// Thrown by file streams with their throw flag set, the container reader and
// the image loaders; it carries no detail, so catchers report the stream's
// name.
class DExceptFile : public DExcept {
public:
    DExceptFile() : DExcept("DExceptFile") {}
};

} // namespace dbtl
