#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// What a "@prop" line (the defaults) or an "@se" line sets; unset keys are
// left out. Text is Shift-JIS.
struct PrpSetting {
    std::optional<std::int64_t> count;
    // Flag words ("3d", "voice", "slave", "stop"); several are written
    // quoted, as one value.
    std::optional<std::vector<std::string>> flags;
    std::optional<std::int64_t> priority;
};

struct PrpEffect {
    std::uint32_t number = 0;
    // The WAVE file without its extension, relative to the group file's
    // directory or from the pack's root with a leading '/'.
    std::string name;
    PrpSetting setting;
};

// Writes sound-effect group files ("prp"): one "@prop" line when defaults
// are set, then one "@se" line per effect in the order added, CR LF line
// ends.
class PrpWriter {
public:
    // False (with the reason in `error`) for a flag word that is empty or
    // holds a blank, a quote, a backslash or a line break.
    bool SetDefaults(const PrpSetting& defaults, std::string& error);
    // False (with the reason in `error`) for a number the reader refuses
    // (above 4095), a number added before, a name that cannot stay on one
    // line, or a bad flag word.
    bool Add(const PrpEffect& effect, std::string& error);
    std::string Build() const;

private:
    std::optional<PrpSetting> defaults_;
    std::vector<PrpEffect> effects_;
};

// A value as the reader gives it back: as it is when it has no blank, quote
// or backslash and is not empty; else in double quotes with each quote and
// backslash escaped by a backslash. Double-byte characters stay whole, so a
// trail byte 0x5C is never escaped.
std::string PrpQuote(const std::string& value);

} // namespace tools
