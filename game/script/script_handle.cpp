#include "game/script/script_handle.h"

#include "game/script/script_report.h"

static_assert(sizeof(SQUserPointer) >= sizeof(uint64_t), "a handle travels in the value of a user pointer");

namespace {

void reportOutOfRange(SQInteger index)
{
    scriptReportError(u"[%ls] Script Error: index out of range(%d)", index);
}

} // namespace

ScriptHandle::ScriptHandle(ScriptHandleKind kind, uint32_t index, uint32_t generation)
    : bits_(static_cast<uint64_t>(kind) << 48 | static_cast<uint64_t>(generation & maxGeneration) << 24
          | (index & maxIndex))
{
}

ScriptHandle ScriptHandle::fromUserPointer(SQUserPointer value)
{
    ScriptHandle handle;
    handle.bits_ = reinterpret_cast<uintptr_t>(value);
    return handle;
}

SQUserPointer ScriptHandle::toUserPointer() const
{
    return reinterpret_cast<SQUserPointer>(static_cast<uintptr_t>(bits_));
}

ScriptHandle ScriptHandleSlots::add(void* object)
{
    uint32_t index;
    if (freeSlots_.empty()) {
        if (slots_.size() > ScriptHandle::maxIndex) {
            reportOutOfRange(static_cast<SQInteger>(slots_.size()));
            return {};
        }
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slots_[index].object = object;
    return ScriptHandle(kind_, index, slots_[index].generation);
}

bool ScriptHandleSlots::isLive(ScriptHandle handle) const
{
    return handle.kind() == kind_ && handle.index() < slots_.size() && slots_[handle.index()].object
        && slots_[handle.index()].generation == handle.generation();
}

void* ScriptHandleSlots::find(ScriptHandle handle) const
{
    if (!isLive(handle)) {
        reportOutOfRange(static_cast<SQInteger>(handle.index()));
        return nullptr;
    }
    return slots_[handle.index()].object;
}

void* ScriptHandleSlots::remove(ScriptHandle handle)
{
    if (!isLive(handle))
        return nullptr;
    Slot& slot = slots_[handle.index()];
    void* object = slot.object;
    slot.object = nullptr;
    // Generation 0 is never handed out, so a handle of all zeros stays null.
    slot.generation = slot.generation == ScriptHandle::maxGeneration ? 1 : slot.generation + 1;
    freeSlots_.push_back(handle.index());
    return object;
}

bool scriptIndexInRange(SQInteger index, size_t count)
{
    if (index < 0 || static_cast<size_t>(index) >= count) {
        reportOutOfRange(index);
        return false;
    }
    return true;
}
