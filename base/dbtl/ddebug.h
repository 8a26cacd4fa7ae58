#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dobject.h"

namespace dbtl {

// The library's debug log: every text goes to standard error and, while
// enabled, to the log stream (line feeds written as CR LF, CR dropped,
// double-byte characters kept whole), which is flushed after each text.
// Failures of the log stream are not reported.
class DDebug : public DObject {
public:
    DDebug() = default;
    ~DDebug() override;

    // The one object of the program; it is never destroyed, so output from
    // other objects' destructors at exit stays safe.
    static DDebug& Global();

    void Print(const char* text);

    // The log stream; the game opens it as a window onto the framework log.
    DData& Stream() { return stream_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    // Disables the log and closes its stream.
    void Close();

private:
    bool enabled_ = false;
    DData stream_;
};

} // namespace dbtl
