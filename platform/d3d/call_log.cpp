// Graphics device: what a test asks of the call log (the calls of one method, their count, the methods called).

#include "platform/d3d/call_log.h"

namespace d3d9 {

namespace {

std::string_view methodOf(std::string_view entry)
{
    const size_t open = entry.find('(');
    const size_t dot = entry.rfind('.', open);
    if (open == std::string_view::npos || dot == std::string_view::npos) return {};
    return entry.substr(dot + 1, open - dot - 1);
}

}  // namespace

std::vector<std::string> CallLog::calls(std::string_view method) const
{
    std::vector<std::string> found;
    for (const std::string& entry : entries_) {
        if (methodOf(entry) == method) found.push_back(entry);
    }
    return found;
}

size_t CallLog::count(std::string_view method) const
{
    size_t n = 0;
    for (const std::string& entry : entries_) {
        if (methodOf(entry) == method) ++n;
    }
    return n;
}

std::vector<std::string> CallLog::methods() const
{
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const std::string& entry : entries_) names.emplace_back(methodOf(entry));
    return names;
}

}  // namespace d3d9
