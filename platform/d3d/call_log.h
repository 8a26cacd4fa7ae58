#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace d3d9 {

// The calls an application made on the layer, in order, one text per call:
// "<object>.<Method>(<arguments>)", with "=<object>" after a call that made an
// object and "!<hex code>" after a call that failed. Objects are named "d3d",
// "dev", "backbuffer", "autodepth", "#<n>" in order of creation on a device,
// and "#<n>/<level>" for a level of texture #<n>.
class CallLog {
public:
    void add(std::string entry) { entries_.push_back(std::move(entry)); }
    void clear() { entries_.clear(); }

    const std::vector<std::string>& entries() const { return entries_; }

    // The entries of one method ("SetRenderState"), in order.
    std::vector<std::string> calls(std::string_view method) const;
    size_t count(std::string_view method) const;

    // The method names of all entries, in order.
    std::vector<std::string> methods() const;

private:
    std::vector<std::string> entries_;
};

}  // namespace d3d9
