#pragma once

#include "base/dbtl/dlockobject.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"

#include <cstdint>

namespace dbtl {

// A thread of the base library. The handle stays held after the thread ends,
// until Close or destruction; Close neither waits for the thread nor stops
// it: the owner ends the thread first and joins it.
class DThread : public DObject {
public:
    using Function = std::uint32_t (*)(void* argument);

    DThread() = default;
    ~DThread() override;
    DThread(const DThread&) = delete;
    DThread& operator=(const DThread&) = delete;

    // Runs function(argument) on a new thread; refused while a handle is held.
    // An exception that escapes the function is kept for the main thread
    // (kovThreadRethrowDeferred) and the exit code is KOV_THREAD_FAILED.
    bool Start(Function function, void* argument);
    void Close();

    // kWaitObject0 once the thread has ended, kWaitTimeout when the time ran
    // out first, kWaitFailed without a thread.
    std::uint32_t Wait(std::uint32_t milliseconds);
    // Waits for the thread's end and gives its exit code; false without a
    // thread.
    bool Join(std::uint32_t& exitCode);

    bool IsRunning() const { return running_; }
    std::uint32_t GetThreadId() const { return threadId_; }

private:
    struct Handle;

    static std::uint32_t _Entry(Function function, void* argument);

    rcptr<Handle> handle_;
    std::uint32_t threadId_ = 0;
    bool running_ = false;
};

} // namespace dbtl
