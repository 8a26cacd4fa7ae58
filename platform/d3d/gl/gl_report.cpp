// OpenGL back end: its notes of shaders and programs the driver would not build.
#include "platform/d3d/gl/gl_report.h"

#include "base/kov/kovreport.h"

namespace d3d9 {

namespace {

// The driver's log as lines of the log file: its line breaks as CR LF, none
// at its end.
std::string logLines(const std::string& driverLog)
{
    std::string lines;
    const size_t end = driverLog.find_last_not_of("\r\n");
    for (size_t i = 0; end != std::string::npos && i <= end; ++i) {
        if (driverLog[i] == '\n') lines += '\r';
        if (driverLog[i] != '\r') lines += driverLog[i];
    }
    return lines;
}

}  // namespace

void reportGlBuildFailure(const char* where, const std::string& what, const std::string& driverLog)
{
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] %s: %s", where, what, logLines(driverLog));
}

}  // namespace d3d9
