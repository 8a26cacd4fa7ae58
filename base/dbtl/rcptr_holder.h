#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"

namespace dbtl {

// Carries an uncounted copy of a counted pointer: a registry entry (the
// device's list of live textures) that must not keep its object alive.
// Freeing a holder leaves the object's reference count unchanged; the object
// unregisters itself before it dies.
class rcptr_holder {
public:
    rcptr_holder() = default;

    template <class T>
        requires std::convertible_to<T*, DObject*>
    explicit rcptr_holder(const rcptr<T>& object) : object_(object.Get())
    {
    }

    template <class T>
        requires std::convertible_to<T*, DObject*>
    void Hold(const rcptr<T>& object)
    {
        object_ = object.Get();
    }

    // The carried object as an uncounted pointer of its own class.
    template <class T>
        requires std::convertible_to<T*, DObject*>
    rcptr<T> Get() const
    {
        return rcptr<T>::Unowned(static_cast<T*>(object_));
    }

    bool IsEmpty() const { return object_ == nullptr; }

private:
    DObject* object_ = nullptr;
};

// A counted pointer holding a new holder whose carried pointer is empty.
inline rcptr<rcptr_holder> NewHolder()
{
    rcptr<rcptr_holder> holder;
    holder.Create();
    return holder;
}

} // namespace dbtl
