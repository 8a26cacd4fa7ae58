/*
 * Reads single launcher keys from the ini file, and gathers the keys a start saves so they are
 * written in one call. Reads name the section in lower case and writes name it capitalised.
 * Integers are checked as text before they are parsed.
 */
#include "platform/launcher/config_ini.h"

#include "base/kov/kovformat.h"
#include "base/kov/kovmsw.h"

#include <array>

namespace {

// The reading side names the section in lower case; sections match without
// regard to case.
constexpr char16_t kReadSection[] = u"config";
// The writing side uses this capitalised form, which is the name the ini file shows.
constexpr char16_t kWriteSection[] = u"Config";

// Only spaces and tabs are skipped before the sign. So " 12" and "+3" count as numbers, while
// "x12", "-" and "" do not.
bool beginsWithNumber(const char16_t* text)
{
    while (*text == u' ' || *text == u'\t')
        ++text;
    if (*text == u'-' || *text == u'+')
        ++text;
    return *text >= u'0' && *text <= u'9';
}

} // namespace

std::u16string _kovMswConfigIniPath()
{
    return _kovMswConfigGetIniPath();
}

int32_t _kovMswConfigGetInt(const char16_t* key, int32_t defaultValue, const std::u16string& path)
{
    std::array<char16_t, 128> text;
    // The value is read as text only to test its start. The integer read that follows goes through
    // the ini helper again.
    kovIniGetString(kReadSection, key, u"", text.data(), text.size(), path.c_str());
    if (!beginsWithNumber(text.data()))
        return defaultValue;
    return kovIniGetInt(kReadSection, key, defaultValue, path.c_str());
}

std::u16string _kovMswConfigGetString(const char16_t* key, size_t capacity, const std::u16string& path)
{
    // The buffer is sized to the capacity, then cut to the length the read returns.
    std::u16string text(capacity, u'\0');
    text.resize(kovIniGetString(kReadSection, key, u"", text.data(), capacity, path.c_str()));
    return text;
}

void KovMswConfigBatch::set(const char16_t* key, std::u16string value)
{
    // Entries keep the order of the calls. A key set twice is added twice, not replaced.
    entries_.push_back({key, std::move(value)});
}

void KovMswConfigBatch::setInt(const char16_t* key, int32_t value)
{
    std::array<char16_t, 128> text;
    kovStrFormat(text.data(), text.size(), u"%d", value);
    set(key, text.data());
}

KovIniSave KovMswConfigBatch::write(const std::u16string& path, KOVRA_RESULT* failure) const
{
    // Every gathered entry goes to the file in this single call.
    return kovIniSetStrings(kWriteSection, entries_, path.c_str(), failure);
}
