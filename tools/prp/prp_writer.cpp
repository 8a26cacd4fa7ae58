/*
 * Checks and renders the lines of a sound-effect group file. PrpWriter stores defaults and effects
 * only after validating them. Build turns them into @prop and @se lines whose values pass through
 * PrpQuote, which leaves a value bare when it would read back unchanged and quotes it otherwise.
 */
#include "tools/prp/prp_writer.h"

#include "base/text/sjis.h"
#include "sound/lse_group_file.h"

#include <algorithm>

namespace tools {

namespace {

bool IsSingleByteBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsFullWidthSpace(const std::string& text, std::size_t i)
{
    // The Shift-JIS full-width space, 0x81 0x40, counts as a blank.
    return text[i] == '\x81' && i + 1 < text.size() && text[i + 1] == '\x40';
}

// Characters that would end the line or the text.
bool StaysOnOneLine(const std::string& text)
{
    // The explicit length of three keeps the NUL in the set; a plain literal would end at it.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Each word must read back as one word.
bool FlagWordsArePlain(const PrpSetting& setting)
{
    if (!setting.flags)
        return true;
    return std::all_of(setting.flags->begin(), setting.flags->end(), [](const std::string& word) {
        // A word is plain exactly when PrpQuote returns it unchanged.
        return StaysOnOneLine(word) && PrpQuote(word) == word;
    });
}

constexpr char kBadFlagWord[] = "a flag word is empty or holds a blank, a quote, a backslash or a line break";

// Keys go in the order count, flags, priority. Flag words are joined by single spaces and quoted
// as one value, so {"3d", "voice"} gives flags="3d voice" and {"3d"} gives flags=3d.
void AppendPairs(std::string& line, const PrpSetting& setting)
{
    if (setting.count)
        line += " count=" + std::to_string(*setting.count);
    if (setting.flags) {
        std::string words;
        for (const std::string& word : *setting.flags)
            words += (words.empty() ? "" : " ") + word;
        line += " flags=" + PrpQuote(words);
    }
    if (setting.priority)
        line += " priority=" + std::to_string(*setting.priority);
}

} // namespace

std::string PrpQuote(const std::string& value)
{
    bool plain = !value.empty();
    std::string quoted = "\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lead byte and its trail byte are copied as a pair and skip the escape test; a lead
        // byte at the very end is handled as a single byte.
        if (text::isSjisLeadByte(value[i]) && i + 1 < value.size()) {
            plain = plain && !IsFullWidthSpace(value, i);
            quoted += value.substr(i, 2);
            ++i;
            continue;
        }
        if (value[i] == '"' || value[i] == '\\') {
            plain = false;
            quoted += '\\';
        }
        plain = plain && !IsSingleByteBlank(value[i]);
        quoted += value[i];
    }
    // For example, a"b comes back as "a\"b", and an empty value as a pair of quotes.
    return plain ? value : quoted + "\"";
}

bool PrpWriter::SetDefaults(const PrpSetting& defaults, std::string& error)
{
    if (!FlagWordsArePlain(defaults)) {
        error = kBadFlagWord;
        return false;
    }
    // Replaces any defaults set before.
    defaults_ = defaults;
    return true;
}

bool PrpWriter::Add(const PrpEffect& effect, std::string& error)
{
    // The checks run in this order, and the effect is stored only if all pass; the duplicate test
    // scans every effect added so far.
    if (effect.number > LSeGroupFile::kLargestEffect) {
        error = "effect number " + std::to_string(effect.number) + " is above " +
                std::to_string(LSeGroupFile::kLargestEffect);
        return false;
    }
    if (std::any_of(effects_.begin(), effects_.end(), [&](const PrpEffect& e) { return e.number == effect.number; })) {
        error = "effect number " + std::to_string(effect.number) + " is given twice";
        return false;
    }
    if (!StaysOnOneLine(effect.name)) {
        error = "the name of effect " + std::to_string(effect.number) + " holds a line break or a NUL";
        return false;
    }
    if (!FlagWordsArePlain(effect.setting)) {
        error = kBadFlagWord;
        return false;
    }
    effects_.push_back(effect);
    return true;
}

std::string PrpWriter::Build() const
{
    std::string text;
    if (defaults_) {
        std::string line = "@prop";
        AppendPairs(line, *defaults_);
        text += line + "\r\n";
    }
    for (const PrpEffect& effect : effects_) {
        // For example, effect 12 named foo with count 3 gives "@se12 name=foo count=3".
        std::string line = "@se" + std::to_string(effect.number) + " name=" + PrpQuote(effect.name);
        AppendPairs(line, effect.setting);
        text += line + "\r\n";
    }
    return text;
}

} // namespace tools
