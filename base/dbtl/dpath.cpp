/*
 * Implements the path helpers on std::string copies: each public function reads its C-string
 * inputs as views (null as empty), builds the result with Split, Make or Combine, and writes it
 * back through Store, which cuts it to 263 bytes on a character boundary. Split gives directory,
 * name and extension, and Make joins them. Combine strips drives and leading dot segments against
 * the base, then splits and re-makes what is left. Scans for separators and dots step with
 * CharLength, so only single-byte characters match.
 */
#include "base/dbtl/dpath.h"

#include "base/text/convert.h"
#include "base/text/sjis.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace dbtl {

namespace {

constexpr std::size_t kMaxChars = kPathSize - 1;

std::string_view View(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

// Byte length of the character starting at i: 2 for a lead byte with its
// trail, 1 otherwise (a lead byte at the end stands alone).
std::size_t CharLength(std::string_view s, std::size_t i)
{
    return text::isSjisLeadByte(s[i]) && i + 1 < s.size() ? 2 : 1;
}

// The longest prefix of at most `limit` bytes that does not split a
// character.
std::string Cut(std::string_view s, std::size_t limit = kMaxChars)
{
    return std::string(s.substr(0, text::sjisCutLength(s, limit)));
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

void ToSlash(std::string& s)
{
    // Stepping by whole characters leaves a trail byte with the value of '\' as it is.
    for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) {
        if (s[i] == '\\')
            s[i] = '/';
    }
}

// Start of the last single-byte character equal to one of `wanted`, or npos.
std::size_t FindLast(std::string_view s, std::string_view wanted)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) {
        if (CharLength(s, i) == 1 && wanted.find(s[i]) != std::string_view::npos)
            found = i;
    }
    return found;
}

bool EndsWithSeparator(std::string_view s)
{
    // True only when the final byte is a single-byte separator, not the trail of a double-byte
    // character.
    return !s.empty() && FindLast(s, "/\\") == s.size() - 1;
}

bool HasDrive(std::string_view s)
{
    return s.size() >= 2 && !text::isSjisLeadByte(s[0]) && s[1] == ':';
}

void Store(std::string_view s, char* output)
{
    if (!output)
        return;
    const std::string cut = Cut(s);
    cut.copy(output, cut.size());
    output[cut.size()] = '\0';
}

struct SplitPath {
    std::string directory;
    std::string name;
    std::string extension;
};

SplitPath Split(const char* path)
{
    // Cut before converting separators, so searches see '/' only; a\b.c.txt gives directory "a/",
    // name "b.c" and extension "txt".
    std::string p = Cut(View(path));
    ToSlash(p);
    const std::size_t separator = FindLast(p, "/");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    SplitPath split{p.substr(0, nameStart), p.substr(nameStart), {}};
    const std::size_t dot = FindLast(split.name, ".");
    if (dot != std::string::npos) {
        split.extension = split.name.substr(dot + 1);
        split.name.resize(dot);
    }
    return split;
}

std::string Make(std::string_view directory, std::string_view name, std::string_view extension)
{
    std::string s = Cut(directory);
    // The separator is added only while two bytes remain, so at least one name byte can follow it.
    if (!s.empty() && !EndsWithSeparator(s) && s.size() <= kMaxChars - 2)
        s += '/';
    s = Cut(s + std::string(name));
    // The dot needs one free byte; a 263-byte stem gets no extension at all.
    if (!extension.empty() && s.size() <= kMaxChars - 1)
        s = Cut(s + '.' + std::string(extension));
    ToSlash(s);
    return s;
}

// Whether `s` starts with the segment `dots` ("." or "..") followed by a
// separator or the end; gives the length to drop.
std::size_t LeadingSegment(std::string_view s, std::string_view dots)
{
    // Needs a separator or the end after the dots, so "...x" is no ".." segment and gives 0.
    if (s.substr(0, dots.size()) != dots)
        return 0;
    if (s.size() == dots.size())
        return dots.size();
    return IsSeparator(s[dots.size()]) ? dots.size() + 1 : 0;
}

std::string Combine(std::string_view path, std::string_view base)
{
    if (path.empty())
        return std::string(base);
    if (base.empty())
        return std::string(path);
    if (HasDrive(path) && HasDrive(base) && path[0] != base[0])
        return std::string(path);

    std::string drive;
    if (HasDrive(path))
        drive = path.substr(0, 2);
    else if (HasDrive(base))
        drive = base.substr(0, 2);
    if (HasDrive(path))
        path.remove_prefix(2);
    if (HasDrive(base))
        base.remove_prefix(2);

    // An absolute path, or an empty or relative base, is returned with the drive alone; only an
    // absolute base is combined with.
    if ((!path.empty() && IsSeparator(path[0])) || base.empty() || !IsSeparator(base[0]))
        return drive + std::string(path);

    std::string directory(base);
    ToSlash(directory);
    if (!EndsWithSeparator(directory))
        directory += '/';
    std::string_view rest = path;
    for (;;) {
        if (std::size_t n = LeadingSegment(rest, ".."); n != 0) {
            // Searched without the trailing slash: "/a/b/" looks in "/a/b", finds 2 and becomes
            // "/a/".
            const std::size_t parent = FindLast(std::string_view(directory).substr(0, directory.size() - 1), "/");
            // A ".." above the root, as in "../x" against "/", gives "/../x" unresolved.
            if (parent == std::string::npos)
                return drive + "/" + std::string(path);
            directory.resize(parent + 1);
            rest.remove_prefix(n);
        } else if (std::size_t m = LeadingSegment(rest, "."); m != 0) {
            rest.remove_prefix(m);
        } else {
            break;
        }
    }
    const SplitPath split = Split(std::string(rest).c_str());
    return Make(drive + directory + split.directory, split.name, split.extension);
}

} // namespace

void DPathSplit(const char* path, char* directory, char* name, char* extension)
{
    const SplitPath split = Split(path);
    Store(split.directory, directory);
    Store(split.name, name);
    Store(split.extension, extension);
}

void DPathSplitDrive(const char* path, char* directory, char* name, char* drive)
{
    SplitPath split = Split(path);
    std::string driveText;
    // Only a drive in the directory part is moved; "C:file", with no separator, keeps "C:" in the
    // name.
    if (HasDrive(split.directory)) {
        driveText = split.directory.substr(0, 2);
        split.directory.erase(0, 2);
    }
    Store(split.directory, directory);
    Store(split.name, name);
    Store(driveText, drive);
}

void DPathMake(const char* directory, const char* name, const char* extension, char* output)
{
    Store(Make(View(directory), View(name), View(extension)), output);
}

void DPathPrepend(const char* prefix, char* buffer)
{
    Store(std::string(View(prefix)) + std::string(View(buffer)), buffer);
}

void DPathCombine(const char* path, DString& result, const char* base)
{
    std::string combined = Combine(View(path), View(base));
    // The early returns of Combine give an input unchanged, backslashes included.
    ToSlash(combined);
    result.Assign(Cut(combined).c_str());
}

void DPathToSlash(char* text)
{
    if (!text)
        return;
    std::string s(text);
    ToSlash(s);
    // The length is unchanged, so the existing terminator stays and nothing past it is written.
    s.copy(text, s.size());
}

bool DPathIsFile(const char* path)
{
    if (!path || !*path)
        return false;
    struct stat info;
    return stat(text::sjisToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace dbtl
