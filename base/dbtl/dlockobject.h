#pragma once

#include "base/dbtl/dobject.h"

#include <cstdint>

namespace dbtl {

// Results of waits, with the values of the original platform.
constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitTimeout = 258;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
// A wait without time limit.
constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

// Something a thread can wait for and release.
class DLockObject : public DObject {
public:
    virtual bool IsBusy() = 0;
    virtual std::uint32_t Wait(std::uint32_t milliseconds) = 0;
    virtual bool Unlock() = 0;
};

} // namespace dbtl
