#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d/call_format.h"
#include "platform/d3d/call_log.h"

class IDirect3DDevice9;

namespace d3d9 {

// What a back end keeps for one object of the layer (its GPU objects).
struct DriverData {
    virtual ~DriverData() = default;
};

// Root of every object of the layer: a COM-like reference count, the label
// the call log names it by, and a slot for its back end's data.
//
// AddRef and Release are the application's calls and are logged; the layer's
// own references (bindings, children holding their device) go through retain
// and drop, which are not.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t AddRef();
    uint32_t Release();

    const std::string& label() const { return label_; }
    CallLog* callLog() const { return log_; }
    DriverData* driverData() const { return driverData_.get(); }
    void setDriverData(std::unique_ptr<DriverData> data) { driverData_ = std::move(data); }

    virtual uint32_t retain();
    virtual uint32_t drop();

protected:
    Object(CallLog* log, std::string label) : log_(log), label_(std::move(label)) {}
    virtual ~Object() = default;

    // Runs when the last reference goes; normally deletes the object.
    virtual void finalRelease() = 0;

    template <class... Args>
    void record(HRESULT hr, const char* method, const Args&... args) const
    {
        if (!log_) return;
        std::string entry = formatCall(label_, method, args...);
        if (FAILED(hr)) appendFailure(entry, hr);
        log_->add(std::move(entry));
    }

    template <class... Args>
    void recordCreated(HRESULT hr, const Object* created, const char* method, const Args&... args) const
    {
        if (!log_) return;
        std::string entry = formatCall(label_, method, args...);
        if (FAILED(hr)) {
            appendFailure(entry, hr);
        } else if (created) {
            entry += '=';
            entry += created->label();
        }
        log_->add(std::move(entry));
    }

    CallLog* log_;
    std::string label_;
    uint32_t refs_ = 1;

private:
    std::unique_ptr<DriverData> driverData_;
};

enum class ObjectKind {
    Texture,
    Surface,
    VertexBuffer,
    IndexBuffer,
    VertexShader,
    PixelShader,
    VertexDeclaration,
};

// An object made by a device. It holds a reference on its device for its whole
// life, as Direct3D's objects do, so a device outlives everything it made.
class DeviceChild : public Object {
public:
    IDirect3DDevice9* device() const { return device_; }
    ObjectKind kind() const { return kind_; }

protected:
    // A child that does not hold its device (a level of a texture, a surface
    // of the device's own) passes holdsDevice false.
    DeviceChild(IDirect3DDevice9* device, ObjectKind kind, std::string label, bool holdsDevice = true);

    // Tells the device (and so the back end), deletes the object, then drops
    // the device.
    void finalRelease() override;

private:
    friend class ::IDirect3DDevice9;

    // Deletes a child its back end refused, without telling the back end.
    void discard();

    IDirect3DDevice9* device_;
    ObjectKind kind_;
    bool holdsDevice_;
};

}  // namespace d3d9
