#include "base/kov/kovini.h"

#include "base/kov/kovreport.h"
#include "base/kov/kovresult.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovtempfile.h"
#include "base/kov/kovutf8.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

// A name as sameName compares it: up to its first NUL, in lower case.
std::u16string folded(std::u16string_view name)
{
    std::u16string result(name.substr(0, name.find(u'\0')));
    for (char16_t& c : result)
        c = kovCharToLower(c);
    return result;
}

// How a read of the file at `path` went: whole (also when there is none),
// or refused for what the file is or for its size.
enum class ReadOutcome { Whole, NotAFile, TooLarge };

// The bytes of the file at `path` (empty when there is none), or why they
// cannot be had. Anything but a regular file is refused: a folder does not
// read, the open of a pipe would wait for its other end (so the open does
// not wait and the kind is checked on what was opened), and a socket does
// not open at all; replacing any of them would lose it. A file over the cap
// is refused before it is read.
ReadOutcome readWhole(const char16_t* path, std::string& bytes)
{
    bytes.clear();
    const int fd = open(kovUtf16ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadOutcome::Whole : ReadOutcome::NotAFile;
    struct stat st;
    ReadOutcome outcome = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ReadOutcome::Whole : ReadOutcome::NotAFile;
    if (outcome == ReadOutcome::Whole && static_cast<uint64_t>(st.st_size) > KOV_INI_MAX_BYTES)
        outcome = ReadOutcome::TooLarge;
    if (outcome == ReadOutcome::Whole)
        bytes.reserve(static_cast<size_t>(st.st_size));
    while (outcome == ReadOutcome::Whole) {
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0)
            outcome = ReadOutcome::NotAFile;
        else if (bytes.size() + static_cast<size_t>(n) > KOV_INI_MAX_BYTES)
            outcome = ReadOutcome::TooLarge; // grown since it was measured
        else
            bytes.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    if (outcome != ReadOutcome::Whole)
        bytes.clear();
    return outcome;
}

// The bytes of the file at `path`, empty when there is none; a file that
// cannot be read as settings is an error naming it.
std::optional<std::string> readBytes(const char16_t* path)
{
    std::string bytes;
    switch (readWhole(path, bytes)) {
    case ReadOutcome::Whole:
        return bytes;
    case ReadOutcome::NotAFile:
        kovReport(KOV_REPORT_ERROR, u"Error: [%s] \"%ls\" is not a regular file that can be read", "kovIni", path);
        break;
    case ReadOutcome::TooLarge:
        kovReport(KOV_REPORT_ERROR, u"Error: [%s] \"%ls\" is larger than %u bytes, more than any settings file holds",
            "kovIni", path, static_cast<uint32_t>(KOV_INI_MAX_BYTES));
        break;
    }
    return std::nullopt;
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

// The values of one file by section and key, the first of each name, as a
// lookup reads them. A launcher reads a hundred keys at a start: parsing the
// file once for all of them keeps that linear in the file's size.
class ParsedIni {
public:
    // Whether this parse is of the file as it is now at `path`.
    bool isOf(const std::string& path, const struct stat& now) const
    {
        return path == path_ && now.st_dev == identity_.st_dev && now.st_ino == identity_.st_ino
            && now.st_size == identity_.st_size && now.st_mtim.tv_sec == identity_.st_mtim.tv_sec
            && now.st_mtim.tv_nsec == identity_.st_mtim.tv_nsec;
    }

    void parse(const std::string& path, const struct stat& identity, std::string_view bytes)
    {
        path_ = path;
        identity_ = identity;
        values_.clear();
        std::u16string section;
        bool inSection = false;
        for (const std::u16string& line : linesOf(bytes)) {
            if (auto name = sectionOf(line)) {
                section = folded(*name);
                inSection = true;
                continue;
            }
            if (!inSection)
                continue;
            if (auto entry = entryOf(line)) {
                std::u16string value = std::move(entry->second);
                if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                values_.emplace(lookupKey(section, folded(entry->first)), std::move(value));
            }
        }
    }

    void forget() { path_.clear(); }

    std::optional<std::u16string> find(const char16_t* section, const char16_t* key) const
    {
        const auto found = values_.find(lookupKey(folded(section), folded(key)));
        if (found == values_.end())
            return std::nullopt;
        return found->second;
    }

private:
    // Folded names hold no NUL, so one separates them.
    static std::u16string lookupKey(const std::u16string& section, const std::u16string& key)
    {
        return section + u'\0' + key;
    }

    std::string path_;
    struct stat identity_ {};
    std::unordered_map<std::u16string, std::u16string> values_;
};

ParsedIni lastParsed;

std::optional<std::u16string> findValue(const char16_t* section, const char16_t* key, const char16_t* path)
{
    const std::string osPath = kovUtf16ToUtf8(path);
    struct stat now {};
    if (stat(osPath.c_str(), &now) != 0)
        return std::nullopt;
    if (!lastParsed.isOf(osPath, now)) {
        const std::optional<std::string> bytes = readBytes(path);
        if (!bytes)
            return std::nullopt;
        lastParsed.parse(osPath, now, *bytes);
    }
    return lastParsed.find(section, key);
}

// Writes `bytes` whole to the new file open as `fd`: 1, or why not (a full
// disk and the file-size limit have results of their own).
KOVRA_RESULT writeWhole(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? KOV_E_SHORT_WRITE : kovWriteFailure(errno, KOV_E_IO);
        done += static_cast<size_t>(n);
    }
    return fsync(fd) == 0 ? KOV_OK : kovWriteFailure(errno, KOV_E_IO);
}

// Replaces the file at `target` with `bytes`, written under a temporary
// name of its own first, keeping the file's permissions: 1,
// KOV_E_NAMES_TAKEN when every temporary name beside it was taken, the
// write's failure, or KOV_E_NOT_WRITABLE. When it cannot be done whole the
// target stays as it was and no temporary is left.
KOVRA_RESULT writeFile(const std::string& target, const std::string& bytes)
{
    std::string temporary;
    int fd = -1;
    if (const KovTempFile made = kovTempFileCreate(target, fd, temporary); made != KovTempFile::Made)
        return kovTempFileFailure(made);
    KOVRA_RESULT result = writeWhole(fd, bytes);
    lastParsed.forget();
    if (result == KOV_OK && !(kovTempFileReadyFor(fd, target) && kovTempFileRename(fd, temporary, target)))
        result = KOV_E_NOT_WRITABLE;
    if (result != KOV_OK)
        kovTempFileDiscard(fd, temporary);
    close(fd);
    return result;
}

// The outcome of a save of the ini at `path` that could not write `file`
// (the ini or its ".bak") for `why`: when every temporary name beside it
// was taken (by things the save leaves alone), a warning says so and the
// save is refused; otherwise it failed, and `failure` (when given) gets
// why.
KovIniSave notWritten(const char16_t* path, const std::string& file, KOVRA_RESULT why, KOVRA_RESULT* failure)
{
    if (why != KOV_E_NAMES_TAKEN) {
        if (failure)
            *failure = why;
        return KovIniSave::Failed;
    }
    kovReport(KOV_REPORT_WARNING,
        u"Warning: [%s] \"%ls\" is left as it is: every temporary name beside \"%ls\" is taken", "kovIni", path,
        kovUtf8ToUtf16(file));
    return KovIniSave::Refused;
}

// The lines a rewrite of a file starts from and, when the file cannot be
// read as it stands, its bytes, to be kept beside it before it is replaced.
struct Rewrite {
    std::vector<std::u16string> lines;
    std::optional<std::string> unreadable;
};

// The lines of the file at `path`; of a file that cannot be read as it
// stands, only its lines that read whole go on. None for what is not a
// regular file.
std::optional<Rewrite> linesToRewrite(const char16_t* path)
{
    std::optional<std::string> read = readBytes(path);
    if (!read)
        return std::nullopt;
    Rewrite rewrite{linesOf(*read), std::nullopt};
    if (readableAsItStands(*read))
        return rewrite;
    std::erase_if(rewrite.lines, [](const std::u16string& line) {
        return line.find_first_of(std::u16string_view(u"\uFFFD\0", 2)) != std::u16string::npos;
    });
    rewrite.unreadable = std::move(read);
    return rewrite;
}

// Keeps the bytes of a file that cannot be read as it stands beside it as
// "<path>.bak"; when that fails the file is left alone.
KovIniSave keepBeside(const char16_t* path, const std::string& bytes, KOVRA_RESULT* failure)
{
    const std::string kept = kovUtf16ToUtf8(path) + ".bak";
    if (const KOVRA_RESULT written = writeFile(kept, bytes); written != KOV_OK)
        return notWritten(path, kept, written, failure);
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] \"%ls\" could not be read as it stands; kept as \"%ls\"",
        "kovIniSetString", path, kovUtf8ToUtf16(kept));
    return KovIniSave::Saved;
}

// Replaces the file with the lines of its rewrite. A file that would be
// larger than a read takes is not written (what is written must read again,
// and CRLF line ends or added keys can take a file within the cap past it):
// a warning names it and it stays as it was, nothing kept beside it.
KovIniSave writeLines(
    const char16_t* path, const Rewrite& from, const std::vector<std::u16string>& lines, KOVRA_RESULT* failure)
{
    std::string bytes;
    for (const std::u16string& line : lines)
        bytes += kovUtf16ToUtf8(line) + "\r\n";
    if (bytes.size() > KOV_INI_MAX_BYTES) {
        kovReport(KOV_REPORT_WARNING,
            u"Warning: [%s] \"%ls\" would be larger than %u bytes, more than any settings file holds; it is left as "
            u"it is",
            "kovIni", path, static_cast<uint32_t>(KOV_INI_MAX_BYTES));
        return KovIniSave::Refused;
    }
    if (from.unreadable) {
        if (const KovIniSave kept = keepBeside(path, *from.unreadable, failure); kept != KovIniSave::Saved)
            return kept;
    }
    const std::string target = kovUtf16ToUtf8(path);
    const KOVRA_RESULT written = writeFile(target, bytes);
    return written == KOV_OK ? KovIniSave::Saved : notWritten(path, target, written, failure);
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

// The lines with every entry set in one pass, as setting them one by one
// would leave them: a later entry of a key wins and takes the place of its
// first, keys found in a matching section are replaced where they stand, and
// new keys follow the first matching section's last line (or a new section
// at the end) in the order the entries first name them.
std::vector<std::u16string> withEntries(
    const std::vector<std::u16string>& lines, const char16_t* section, std::span<const KOVRA_INI_ENTRY> entries)
{
    std::vector<std::u16string> newLines;
    std::unordered_map<std::u16string, size_t> placeOf;
    for (const KOVRA_INI_ENTRY& entry : entries) {
        const auto [at, added] = placeOf.emplace(folded(entry.key), newLines.size());
        std::u16string line = entry.key + u"=" + entry.value;
        if (added)
            newLines.push_back(std::move(line));
        else
            newLines[at->second] = std::move(line);
    }
    std::vector<bool> placed(newLines.size(), false);
    std::vector<std::u16string> result;
    result.reserve(lines.size() + newLines.size() + 1);
    bool inSection = false;
    bool sectionSeen = false;
    size_t sectionEnd = 0;
    for (const std::u16string& line : lines) {
        if (auto name = sectionOf(line)) {
            if (inSection && !sectionSeen)
                sectionSeen = true;
            inSection = sameName(*name, section);
            result.push_back(line);
            if (inSection && !sectionSeen)
                sectionEnd = result.size();
            continue;
        }
        if (inSection) {
            if (auto entry = entryOf(line)) {
                const auto found = placeOf.find(folded(entry->first));
                if (found != placeOf.end() && !placed[found->second]) {
                    placed[found->second] = true;
                    result.push_back(newLines[found->second]);
                    if (!sectionSeen)
                        sectionEnd = result.size();
                    continue;
                }
            }
        }
        result.push_back(line);
        if (inSection && !sectionSeen && !trim(line).empty())
            sectionEnd = result.size();
    }
    std::vector<std::u16string> added;
    for (size_t i = 0; i < newLines.size(); ++i) {
        if (!placed[i])
            added.push_back(std::move(newLines[i]));
    }
    if (added.empty())
        return result;
    if (sectionEnd == 0) {
        result.push_back(u"[" + std::u16string(section) + u"]");
        sectionEnd = result.size();
    }
    result.insert(result.begin() + static_cast<std::ptrdiff_t>(sectionEnd), added.begin(), added.end());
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

bool kovIniReadable(const char16_t* path)
{
    std::lock_guard hold(iniMutex);
    std::string bytes;
    return readWhole(path, bytes) == ReadOutcome::Whole;
}

KovIniSave kovIniSetString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* path)
{
    std::lock_guard hold(iniMutex);
    const std::optional<Rewrite> rewrite = linesToRewrite(path);
    if (!rewrite)
        return KovIniSave::Refused; // reported as it was read
    return writeLines(path, *rewrite, withEntry(rewrite->lines, section, key, value), nullptr);
}

KovIniSave kovIniSetStrings(
    const char16_t* section, std::span<const KOVRA_INI_ENTRY> entries, const char16_t* path, KOVRA_RESULT* failure)
{
    std::lock_guard hold(iniMutex);
    const std::optional<Rewrite> rewrite = linesToRewrite(path);
    if (!rewrite)
        return KovIniSave::Refused; // reported as it was read
    return writeLines(path, *rewrite, withEntries(rewrite->lines, section, entries), failure);
}
