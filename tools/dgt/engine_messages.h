#pragma once

#include <string>

namespace tools {

// While it lives, the engine's error reports are kept here instead of being
// shown, so that a command can print the engine's own message when a fatal
// error (LExceptGame) ends its work. One at a time.
class EngineMessages {
public:
    EngineMessages();
    ~EngineMessages();
    EngineMessages(const EngineMessages&) = delete;
    EngineMessages& operator=(const EngineMessages&) = delete;

    // The last report, in UTF-8; empty when there was none.
    std::string Last() const;
};

} // namespace tools
