#pragma once

#include "base/dbtl/ddata_override.h"
#include "base/dbtl/rcptr.h"

// A base-library stream back end that writes into the framework log: the
// game opens the base library's debug log over it, so the library's text
// lands in the same log file as the game's reports. Each write becomes one
// piece of log text; reads give nothing and the other operations succeed.
class DDataKovraLog : public dbtl::DDataOverride {
public:
    // Longest piece of text one write puts into the log, in bytes.
    static constexpr std::int64_t kMaxText = 768;

    // The one back end of the program, handed out without ownership.
    static dbtl::rcptr<dbtl::DDataOverride> Global();

    // Logs at most kMaxText bytes of the Shift-JIS text (up to its first NUL,
    // never splitting a double-byte character) and reports the whole size as
    // written, so the stream does not retry the rest.
    std::int64_t Write(const void* data, std::int64_t size) override;
    std::int64_t Read(void* buffer, std::int64_t size) override;
    bool Seek(std::int64_t position, int origin) override;
    std::int64_t Tell() override;
    std::int64_t GetSize() override;
    bool SetEnd() override;
    bool Flush() override;

private:
    DDataKovraLog() = default;
};
