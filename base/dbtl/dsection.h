#pragma once

#include "base/dbtl/dobject.h"

#include <mutex>
#include <optional>

namespace dbtl {

// Recursive critical section whose operating-system object is created on the
// first Lock. The first Lock must not race with another thread's use; every
// later Lock/Unlock pair is thread-safe.
class DSection : public DObject {
public:
    DSection() = default;
    DSection(const DSection&) = delete;
    DSection& operator=(const DSection&) = delete;
    ~DSection() override = default;

    void Lock();
    void Unlock();

    bool IsInitialized() const { return mutex_.has_value(); }

private:
    std::optional<std::recursive_mutex> mutex_;
};

// Holds a section for the lifetime of a scope.
class DSectionLock {
public:
    explicit DSectionLock(DSection& section) : section_(section) { section_.Lock(); }
    ~DSectionLock() { section_.Unlock(); }
    DSectionLock(const DSectionLock&) = delete;
    DSectionLock& operator=(const DSectionLock&) = delete;

private:
    DSection& section_;
};

} // namespace dbtl
