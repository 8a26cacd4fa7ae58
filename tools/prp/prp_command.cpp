/*
 * Runs the prp command, with RunPrpCommand choosing write or list by the first argument. Write
 * reads the leading settings as defaults, then each --se with its number, name and settings, and
 * feeds them to a PrpWriter. The Build output is written only after every effect has been
 * accepted. List reads the file whole, parses it with LSeGroupFile and prints one tab-separated
 * line per effect. UTF-8 arguments become Shift-JIS on the way in, and Shift-JIS text goes back to
 * UTF-8 on the way out.
 */
#include "tools/prp/prp_command.h"

#include "base/text/convert.h"
#include "sound/lse_group_file.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/prp/prp_writer.h"

#include <charconv>
#include <cstdio>

namespace tools {

namespace {

constexpr char kPrpUsage[] =
    "usage: prp write OUTPUT [SETTING...] [--se NUMBER NAME [SETTING...]]...\n"
    "           SETTING: --count N | --flags \"WORD...\" | --priority N\n"
    "       prp list FILE\n";

// The whole text must be a decimal integer that fits int64. from_chars takes no leading '+' or
// blank, so "+3" and "12x" both fail.
bool ReadInteger(const std::string& text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    return problem == std::errc() && stop == end && !text.empty();
}

// Splits on runs of spaces and tabs, so "3d  voice" gives two words, each converted to Shift-JIS;
// a blank value gives no words but still sets flags.
std::vector<std::string> SplitWords(const std::string& utf8)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = utf8.find_first_not_of(" \t", at)) != std::string::npos) {
        const std::size_t end = std::min(utf8.find_first_of(" \t", at), utf8.size());
        words.push_back(text::utf8ToSjis(utf8.substr(at, end - at)));
        at = end;
    }
    return words;
}

// The SETTING options from arguments[i] on; i ends on the first argument
// that is not one. False for an option without a valid value.
bool ReadSetting(const std::vector<std::string>& arguments, std::size_t& i, PrpSetting& setting)
{
    while (i < arguments.size()) {
        const std::string& option = arguments[i];
        if (option != "--count" && option != "--flags" && option != "--priority")
            return true;
        if (i + 1 >= arguments.size())
            return false;
        const std::string& value = arguments[i + 1];
        std::int64_t number = 0;
        // A repeated option replaces the earlier value.
        if (option == "--flags") {
            setting.flags = SplitWords(value);
        } else if (!ReadInteger(value, number)) {
            return false;
        } else if (option == "--count") {
            setting.count = number;
        } else {
            setting.priority = number;
        }
        i += 2;
    }
    return true;
}

// True when any key is present, even flags with no words.
bool IsSet(const PrpSetting& setting)
{
    return setting.count || setting.flags || setting.priority;
}

int Write(const std::vector<std::string>& arguments, std::ostream& err)
{
    PrpWriter writer;
    std::string error;
    // Skips "write" and OUTPUT.
    std::size_t i = 2;
    PrpSetting defaults;
    if (!ReadSetting(arguments, i, defaults)) {
        err << kPrpUsage;
        return 2;
    }
    if (IsSet(defaults) && !writer.SetDefaults(defaults, error)) {
        err << "prp: " << error << "\n";
        return 1;
    }
    while (i < arguments.size()) {
        // Each --se must be followed by a number in the u32 range and a name; anything else here,
        // including a stray word after an effect's settings, is a usage error. Add then applies
        // the tighter limit on effect numbers.
        std::int64_t number = 0;
        if (arguments[i] != "--se" || i + 2 >= arguments.size() || !ReadInteger(arguments[i + 1], number) ||
            number < 0 || number > UINT32_MAX) {
            err << kPrpUsage;
            return 2;
        }
        PrpEffect effect;
        effect.number = static_cast<std::uint32_t>(number);
        effect.name = text::utf8ToSjis(arguments[i + 2]);
        i += 3;
        if (!ReadSetting(arguments, i, effect.setting)) {
            err << kPrpUsage;
            return 2;
        }
        if (!writer.Add(effect, error)) {
            err << "prp: " << error << "\n";
            return 1;
        }
    }
    if (!WriteFileAtomically(arguments[1], writer.Build(), error)) {
        err << "prp: " << error << "\n";
        return 1;
    }
    return 0;
}

// Lowercase hexadecimal without a prefix, so 255 prints as ff.
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

int List(const std::string& path, std::ostream& out, std::ostream& err)
{
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error)) {
        err << "prp: " << error << "\n";
        return 1;
    }
    LSeGroupFile group;
    // The parser takes Shift-JIS text, so the path is converted on the way in and its error
    // converted back.
    if (!group.Parse(bytes.c_str(), text::utf8ToSjis(path).c_str(), error)) {
        err << "prp: " << text::sjisToUtf8(error) << "\n";
        return 1;
    }
    out << "effects\t" << group.effects.size() << "\n";
    // The first column is the effect's position in the parsed list.
    for (std::size_t i = 0; i < group.effects.size(); ++i) {
        const LSeEffectSetting& effect = group.effects[i];
        out << i << '\t' << text::sjisToUtf8(effect.name) << '\t' << effect.count << '\t' << Hex(effect.flags)
            << '\t' << Hex(effect.priority) << "\n";
    }
    return 0;
}

} // namespace

int RunPrpCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "write" && arguments.size() >= 2)
        return Write(arguments, err);
    if (command == "list" && arguments.size() == 2)
        return List(arguments[1], out, err);
    err << kPrpUsage;
    return 2;
}

} // namespace tools
