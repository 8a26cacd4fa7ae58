/*
 * Sends the library's global debug log into a 64 KiB memory block and turns logging on while the
 * object lives. Text returns everything written so far, and the destructor closes the global log.
 */
#pragma once

#include "base/dbtl/ddebug.h"
#include "base/dbtl/rcptr.h"

#include <string>

// Captures what the library's global debug log writes while it lives.
class DebugCapture {
public:
    DebugCapture()
    {
        block_.Alloc(kSize);
        dbtl::DDebug::Global().Stream().OpenMemory("debug", block_, kSize, dbtl::DData::kRead | dbtl::DData::kWrite);
        dbtl::DDebug::Global().SetEnabled(true);
    }
    ~DebugCapture() { dbtl::DDebug::Global().Close(); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::string Text()
    {
        // Tell gives the count of bytes written, so Text leaves out the unused rest of the block.
        const auto written = dbtl::DDebug::Global().Stream().Tell();
        return std::string(reinterpret_cast<const char*>(block_.Get()), static_cast<size_t>(written));
    }

private:
    static constexpr long kSize = 1 << 16;
    dbtl::rcptr<unsigned char> block_;
};
