// Finding a path on disk when the data names it in another letter case:
// Linux file names are case-sensitive, the data's names are not.

#include "base/kov/kovpath.h"

#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"

#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::u16string folded(std::string_view name)
{
    std::u16string text = kovUtf8ToUtf16(name);
    kovStrToLower(text.data());
    return text;
}

// The entry of `dir` equal to `name` without regard to case (the smallest
// such name when there are several), or empty.
std::string matchInDirectory(const std::string& dir, const std::string& name)
{
    DIR* handle = opendir(dir.empty() ? "/" : dir.c_str());
    if (!handle)
        return {};
    const std::u16string wanted = folded(name);
    std::string best;
    while (const dirent* entry = readdir(handle)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (folded(candidate) == wanted && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(handle);
    return best;
}

// The absolute path of the first `count` parts.
std::string pathOfFirstParts(const std::vector<std::string>& parts, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count; ++i)
        path += "/" + parts[i];
    return path;
}

} // namespace

std::string _kovDiskChild(const std::string& dir, const std::string& name)
{
    std::string exact = dir + "/" + name;
    if (exists(exact))
        return exact;
    const std::string match = matchInDirectory(dir, name);
    return match.empty() ? std::string() : dir + "/" + match;
}

std::string _kovPathFindOnDisk(const std::string& osPath, bool leafMayBeMissing)
{
    if (exists(osPath))
        return osPath;
    if (osPath.empty() || osPath[0] != '/')
        return leafMayBeMissing && osPath.find('/') == std::string::npos ? osPath : std::string();
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= osPath.size()) {
        size_t next = osPath.find('/', pos);
        if (next == std::string::npos)
            next = osPath.size();
        if (next > pos)
            parts.push_back(osPath.substr(pos, next - pos));
        pos = next + 1;
    }
    // The walk starts below the deepest folder that exists as spelt: from
    // the root it would take exactly that spelling at each of those levels,
    // since an exact name wins over a match, so only the levels below need
    // a listing; a name missing from the disk (most looked-up data lives in
    // archives) then costs a few lookups instead of one for every level.
    size_t first = parts.empty() ? 0 : parts.size() - 1;
    std::string current = pathOfFirstParts(parts, first);
    while (first > 0 && !exists(current))
        current = pathOfFirstParts(parts, --first);
    if (first == 0)
        current.clear();
    for (size_t i = first; i < parts.size(); ++i) {
        const bool leaf = i + 1 == parts.size();
        std::string child = _kovDiskChild(current, parts[i]);
        if (child.empty()) {
            if (!(leaf && leafMayBeMissing))
                return {};
            child = current + "/" + parts[i];
        }
        current = std::move(child);
    }
    if (current.empty() || osPath.back() == '/')
        current += '/';
    return current;
}
