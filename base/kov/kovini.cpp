#include "base/kov/kovini.h"

#include "base/kov/kovreport.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::mutex iniMutex;

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

std::u16string trim(std::u16string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

bool sameName(const std::u16string& a, const char16_t* b)
{
    return kovStrEqualNoCaseN(a.c_str(), b, -1);
}

std::string readBytes(const char16_t* path)
{
    std::ifstream in(kovUtf16ToUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Text that is not UTF-8 without NULs (another encoding, a binary file)
// would not survive being read and written again.
bool readableAsItStands(std::string_view bytes)
{
    return bytes.find('\0') == std::string_view::npos && kovUtf16ToUtf8(kovUtf8ToUtf16(bytes)) == bytes;
}

std::vector<std::u16string> linesOf(std::string_view view)
{
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    std::vector<std::u16string> lines;
    size_t pos = 0;
    while (pos < view.size()) {
        size_t end = view.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = view.size();
        lines.push_back(kovUtf8ToUtf16(view.substr(pos, end - pos)));
        pos = end;
        if (pos < view.size() && view[pos] == '\r')
            ++pos;
        if (pos < view.size() && view[pos] == '\n')
            ++pos;
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::u16string> sectionOf(const std::u16string& line)
{
    const std::u16string text = trim(line);
    if (text.size() < 2 || text.front() != u'[')
        return std::nullopt;
    const size_t close = text.find(u']');
    if (close == std::u16string::npos)
        return std::nullopt;
    return trim(std::u16string_view(text).substr(1, close - 1));
}

// Key and raw value of a "key=value" line.
std::optional<std::pair<std::u16string, std::u16string>> entryOf(const std::u16string& line)
{
    const std::u16string text = trim(line);
    if (text.empty() || text[0] == u';')
        return std::nullopt;
    const size_t equals = text.find(u'=');
    if (equals == std::u16string::npos)
        return std::nullopt;
    return std::make_pair(trim(std::u16string_view(text).substr(0, equals)),
        trim(std::u16string_view(text).substr(equals + 1)));
}

std::optional<std::u16string> findValue(const char16_t* section, const char16_t* key, const char16_t* path)
{
    bool inSection = false;
    for (const std::u16string& line : linesOf(readBytes(path))) {
        if (auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto entry = entryOf(line); entry && sameName(entry->first, key)) {
            std::u16string value = entry->second;
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

bool writeFile(const std::string& target, const std::string& bytes)
{
    const std::string temporary = target + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && fsync(fd) == 0;
    if (close(fd) != 0 || !ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The lines of the file at `path`; a file that cannot be read as it stands
// is first kept beside it as "<path>.bak" (nothing when that fails: the
// file is then left alone), and only its lines that read whole go on.
std::optional<std::vector<std::u16string>> linesToRewrite(const char16_t* path)
{
    const std::string bytes = readBytes(path);
    std::vector<std::u16string> lines = linesOf(bytes);
    if (readableAsItStands(bytes))
        return lines;
    const std::string kept = kovUtf16ToUtf8(path) + ".bak";
    if (!writeFile(kept, bytes))
        return std::nullopt;
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] \"%ls\" could not be read as it stands; kept as \"%ls\"",
        "kovIniSetString", path, kovUtf8ToUtf16(kept));
    std::erase_if(lines, [](const std::u16string& line) {
        return line.find_first_of(std::u16string_view(u"\uFFFD\0", 2)) != std::u16string::npos;
    });
    return lines;
}

bool writeLines(const char16_t* path, const std::vector<std::u16string>& lines)
{
    std::string bytes;
    for (const std::u16string& line : lines)
        bytes += kovUtf16ToUtf8(line) + "\r\n";
    return writeFile(kovUtf16ToUtf8(path), bytes);
}

// The lines with one key set (added when missing), a null value removing
// the key and a null key removing the section.
std::vector<std::u16string> withEntry(const std::vector<std::u16string>& lines, const char16_t* section,
    const char16_t* key, const char16_t* value)
{
    std::vector<std::u16string> result;
    bool inSection = false;
    bool sectionSeen = false;
    bool done = false;
    size_t sectionEnd = 0; // where a new key of the first matching section goes
    for (const std::u16string& line : lines) {
        if (auto name = sectionOf(line)) {
            if (inSection && !sectionSeen)
                sectionSeen = true;
            inSection = sameName(*name, section);
            if (inSection && !key)
                continue;
            result.push_back(line);
            if (inSection && !sectionSeen)
                sectionEnd = result.size();
            continue;
        }
        if (inSection && !key)
            continue;
        if (inSection && !done) {
            if (auto entry = entryOf(line); entry && sameName(entry->first, key)) {
                if (value)
                    result.push_back(std::u16string(key) + u"=" + value);
                done = true;
                continue;
            }
        }
        result.push_back(line);
        if (inSection && !sectionSeen && !trim(line).empty())
            sectionEnd = result.size();
    }
    if (key && value && !done) {
        const std::u16string entry = std::u16string(key) + u"=" + value;
        if (sectionEnd > 0) {
            result.insert(result.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
        } else {
            result.push_back(u"[" + std::u16string(section) + u"]");
            result.push_back(entry);
        }
    }
    return result;
}

} // namespace

size_t kovIniGetString(const char16_t* section, const char16_t* key, const char16_t* defaultValue, char16_t* out,
    size_t capacity, const char16_t* path)
{
    if (capacity == 0)
        return 0;
    std::lock_guard hold(iniMutex);
    const std::optional<std::u16string> value = findValue(section, key, path);
    const std::u16string text = value ? *value : trim(defaultValue ? defaultValue : u"");
    return static_cast<size_t>(kovStrCopy(text.c_str(), out, capacity) - text.c_str());
}

int32_t kovIniGetInt(const char16_t* section, const char16_t* key, int32_t defaultValue, const char16_t* path)
{
    std::optional<std::u16string> value;
    {
        std::lock_guard hold(iniMutex);
        value = findValue(section, key, path);
    }
    if (!value || value->empty())
        return defaultValue;
    const char16_t* p = value->c_str();
    while (isBlank(*p))
        ++p;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    uint32_t magnitude = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        magnitude = magnitude * 10 + static_cast<uint32_t>(*p - u'0');
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

bool kovIniSetString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* path)
{
    std::lock_guard hold(iniMutex);
    const std::optional<std::vector<std::u16string>> lines = linesToRewrite(path);
    return lines && writeLines(path, withEntry(*lines, section, key, value));
}

bool kovIniSetStrings(const char16_t* section, std::span<const KOVRA_INI_ENTRY> entries, const char16_t* path)
{
    std::lock_guard hold(iniMutex);
    std::optional<std::vector<std::u16string>> lines = linesToRewrite(path);
    if (!lines)
        return false;
    for (const KOVRA_INI_ENTRY& entry : entries)
        *lines = withEntry(*lines, section, entry.key.c_str(), entry.value.c_str());
    return writeLines(path, *lines);
}
