#include "base/dbtl/dthread.h"

#include "base/kov/kovthread.h"

#include <atomic>
// <chrono> itself cannot be included: its C++20 output part holds a "µs"
// literal that the tree's code-page-932 literals cannot represent. The
// clocks and durations come with <condition_variable>.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace dbtl {

namespace {

// What the thread reports when it ends; shared with the thread so that the
// handle may be closed while it still runs.
struct Outcome {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::uint32_t exitCode = 0;
};

std::atomic<std::uint32_t> g_nextThreadId{1};

} // namespace

struct DThread::Handle {
    ~Handle()
    {
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else if (Finished())
            thread.join();
        else
            thread.detach();
    }

    bool Finished()
    {
        std::lock_guard lock(outcome->mutex);
        return outcome->finished;
    }

    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    std::thread thread;
};

DThread::~DThread()
{
    Close();
}

// An exception that escapes the function (the game's fatal-report hook
// throws) would end the process on the spot; it is kept for the main thread
// instead, as on the framework's own threads, and the exit code says so.
std::uint32_t DThread::_Entry(Function function, void* argument)
{
    return kovThreadRunGuarded(function, argument);
}

bool DThread::Start(Function function, void* argument)
{
    if (handle_ || !function)
        return false;
    rcptr<Handle> handle;
    handle.Create();
    std::shared_ptr<Outcome> outcome = handle->outcome;
    try {
        handle->thread = std::thread([outcome, function, argument] {
            const std::uint32_t code = _Entry(function, argument);
            {
                std::lock_guard lock(outcome->mutex);
                outcome->finished = true;
                outcome->exitCode = code;
            }
            outcome->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    handle_ = std::move(handle);
    threadId_ = g_nextThreadId++;
    running_ = true;
    return true;
}

void DThread::Close()
{
    if (running_ && handle_) {
        threadId_ = 0;
        running_ = false;
    }
    handle_.Release();
}

std::uint32_t DThread::Wait(std::uint32_t milliseconds)
{
    if (!handle_)
        return kWaitFailed;
    Outcome& outcome = *handle_->outcome;
    std::unique_lock lock(outcome.mutex);
    auto finished = [&] { return outcome.finished; };
    if (milliseconds == kInfinite)
        outcome.ended.wait(lock, finished);
    else if (!outcome.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), finished))
        return kWaitTimeout;
    return kWaitObject0;
}

bool DThread::Join(std::uint32_t& exitCode)
{
    if (Wait(kInfinite) != kWaitObject0)
        return false;
    std::thread& thread = handle_->thread;
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    exitCode = handle_->outcome->exitCode;
    return true;
}

} // namespace dbtl
