#include "platform/msw/window_table.h"

namespace msw::detail {

namespace {

// A handle is the slot index plus one in the low 32 bits and the slot's
// generation in the high 32 bits: a slot used again gets a new generation,
// so the handles of windows destroyed before never name its new window.
HWND encode(uint32_t index, uint32_t generation)
{
    const uint64_t value = (uint64_t{generation} << 32) | (uint64_t{index} + 1);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

bool decode(HWND handle, uint32_t& index, uint32_t& generation)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(handle);
    const uint32_t low = static_cast<uint32_t>(value);
    if (low == 0 || low == 0xFFFFFFFFu)
        return false;
    index = low - 1;
    generation = static_cast<uint32_t>(value >> 32);
    return true;
}

} // namespace

Window* WindowTable::find(HWND handle)
{
    uint32_t index = 0;
    uint32_t generation = 0;
    if (!decode(handle, index, generation) || index >= slots_.size())
        return nullptr;
    Slot& slot = slots_[index];
    return slot.window && slot.generation == generation ? slot.window.get() : nullptr;
}

Window& WindowTable::add()
{
    uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    // Generation 0 is never handed out, so no handle of a real window is
    // below 2^32.
    slot.generation = slot.generation == 0xFFFFFFFFu ? 1 : slot.generation + 1;
    slot.window = std::make_unique<Window>();
    slot.window->handle = encode(index, slot.generation);
    return *slot.window;
}

void WindowTable::remove(HWND handle)
{
    uint32_t index = 0;
    uint32_t generation = 0;
    if (!decode(handle, index, generation) || index >= slots_.size())
        return;
    Slot& slot = slots_[index];
    if (!slot.window || slot.generation != generation)
        return;
    slot.window.reset();
    free_.push_back(index);
}

WindowTable& windows()
{
    // Never destroyed: windows may still be looked up from destructors of
    // static objects at exit.
    static WindowTable* const table = new WindowTable;
    return *table;
}

std::shared_ptr<ControlState> controlOf(HWND window)
{
    WindowTable& table = windows();
    std::lock_guard hold(table.mutex);
    const Window* record = table.find(window);
    return record ? record->control : nullptr;
}

void setControl(HWND window, std::shared_ptr<ControlState> state)
{
    WindowTable& table = windows();
    std::lock_guard hold(table.mutex);
    if (Window* record = table.find(window))
        record->control = std::move(state);
}

} // namespace msw::detail
