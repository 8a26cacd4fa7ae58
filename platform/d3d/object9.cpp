// Graphics device: reference counts of the layer's objects, and the release and discarding of a device's children.

#include "platform/d3d/object9.h"

#include "platform/d3d/device9.h"

namespace d3d9 {

uint32_t Object::AddRef()
{
    record(S_OK, "AddRef");
    return retain();
}

uint32_t Object::Release()
{
    record(S_OK, "Release");
    return drop();
}

uint32_t Object::retain() { return ++refs_; }

uint32_t Object::drop()
{
    // Dropping an object already at zero returns 0 and does not release it again.
    if (refs_ == 0) return 0;
    const uint32_t left = --refs_;
    if (left == 0) finalRelease();
    return left;
}

DeviceChild::DeviceChild(IDirect3DDevice9* device, ObjectKind kind, std::string label, bool holdsDevice)
    : Object(device->callLog(), std::move(label)), device_(device), kind_(kind), holdsDevice_(holdsDevice)
{
    if (holdsDevice_) device_->retain();
}

void DeviceChild::finalRelease()
{
    // Both values are copied first because the members are gone once the object is deleted.
    IDirect3DDevice9* device = device_;
    const bool holdsDevice = holdsDevice_;
    // The device hears of the child before the deletion, while the child is still whole.
    device->childDestroyed(*this);
    delete this;
    if (holdsDevice) device->drop();
}

void DeviceChild::discard()
{
    IDirect3DDevice9* device = device_;
    const bool holdsDevice = holdsDevice_;
    // Unlike finalRelease, the device is not told.
    delete this;
    if (holdsDevice) device->drop();
}

}  // namespace d3d9
