#pragma once

namespace dbtl {

// Root of nearly every library and engine class: a virtual destructor and
// nothing else, so that counted pointers typed for a base class destroy the
// dynamic class.
class DObject {
public:
    DObject() = default;
    DObject(const DObject&) = default;
    DObject& operator=(const DObject&) = default;
    virtual ~DObject() = default;
};

} // namespace dbtl
