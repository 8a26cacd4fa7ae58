#pragma once

#include <cstdint>
#include <string>

namespace tools {

// While it lives, the engine's fatal errors are kept instead of shown, so
// that a command can print the last one with its own prefix.
class FatalCapture {
public:
    FatalCapture();
    ~FatalCapture();
    FatalCapture(const FatalCapture&) = delete;
    FatalCapture& operator=(const FatalCapture&) = delete;

    // The last kept message, in UTF-8.
    std::string Message() const;

private:
    std::uint32_t mode_;
};

} // namespace tools
