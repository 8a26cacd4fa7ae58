#pragma once

#include "base/dbtl/rcptr.h"

namespace dbtl {

// Keeps sight of a counted object without adding to its count, and gives a
// counted pointer to it on request: for an object that a registry finds by
// name and hands out again (the device's live textures), while only the
// holders it was handed to keep it alive. The object must drop its watches
// before its last counted pointer goes, as a registry entry unregisters
// itself from the object's destructor.
template <class T>
class rcptr_watch {
public:
    rcptr_watch() = default;
    explicit rcptr_watch(const rcptr<T>& object) : count_(object.count_), pointer_(object.pointer_) {}

    // A counted pointer to the watched object; an uncounted one when the
    // object was never counted, and an empty one for an empty watch.
    rcptr<T> Share() const
    {
        rcptr<T> shared;
        shared.count_ = count_;
        shared.pointer_ = pointer_;
        shared.AddRef();
        return shared;
    }

    T* Get() const { return pointer_; }

private:
    DRefCount* count_ = nullptr;
    T* pointer_ = nullptr;
};

} // namespace dbtl
