// The rules of virtual paths: resolving against a base, mapping to the
// operating system's paths, and building names from parts.

#include "base/kov/kovpath.h"

#include "base/kov/kovfilestate.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Writes only when there is a buffer with room, but always returns the whole result's length, so a
// call with a null output or a small n tells the caller how many units to provide, plus one for
// the terminator.
size_t emit(const std::u16string& text, char16_t* output, size_t n)
{
    if (output && n > 0)
        kovStrCopy(text.c_str(), output, n);
    return text.size();
}

// A null part counts as empty, which lets kovPathMake take a null dir or name.
std::u16string orEmpty(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::u16string toOs(std::u16string_view path)
{
    std::u16string out;
    if (path.size() >= 3 && path[0] == u'/' && path[1] == u'/' && path[2] == u'<') {
        // The token runs from '<' through '>': for "//<tmp>/a" the '>' is at 6, and substr(2, 5)
        // is "<tmp>".
        const size_t close = path.find(u'>');
        std::u16string_view rest;
        // With no '>', the token is taken as empty, and everything after the two slashes, the '<'
        // included, becomes the part below that root.
        if (close == std::u16string_view::npos) {
            out = _kovFolderOfRoot(u"");
            rest = path.substr(2);
        } else {
            out = _kovFolderOfRoot(path.substr(2, close - 1));
            rest = path.substr(close + 1);
            // One separator after '>' is dropped because a '/' is added next: "//<tmp>/a" gives
            // the folder + "/a", not "//a".
            if (!rest.empty() && (rest[0] == u'/' || rest[0] == u'\\'))
                rest.remove_prefix(1);
        }
        out += u'/';
        out += rest;
    } else if (path.size() >= 2 && path[0] == u'/' && path[1] == u'/') {
        // "//name/x" loses one slash and becomes "/name/x".
        out = path.substr(1);
    } else {
        out = path;
    }
    // Done last, so backslashes anywhere in the result, the text after a token included, become
    // '/'.
    std::replace(out.begin(), out.end(), u'\\', u'/');
    return out;
}

} // namespace

std::u16string _kovPathResolve(const char16_t* base, const char16_t* path)
{
    // `path` must not be null. An absolute path is returned as it is, with no '.' or '..'
    // handling.
    if (path[0] == u'/')
        return path;
    const std::u16string b = base ? std::u16string(base) : kovUtf8ToUtf16(kovModuleDirectory());
    // A relative base (a script directory such as "start/") stays relative,
    // so that names resolved against it still match archive entries, which
    // are stored without a leading '/'.
    const bool relative = b.empty() || b[0] != u'/';
    std::u16string root;
    size_t pos = 0;
    // A "//" base keeps its first segment as a root that '..' cannot remove: "//<tmp>/x/" gives
    // root "//<tmp>" and dirs ["x"].
    if (b.size() >= 2 && b[0] == u'/' && b[1] == u'/') {
        const size_t slash = b.find(u'/', 2);
        pos = slash == std::u16string::npos ? b.size() : slash;
        root = b.substr(0, pos);
    }
    std::vector<std::u16string> dirs;
    while (pos < b.size()) {
        size_t next = b.find(u'/', pos);
        if (next == std::u16string::npos)
            next = b.size();
        // Empty segments are skipped, so "/a//b/" gives dirs a and b, and a trailing '/' adds
        // nothing.
        if (next > pos)
            dirs.push_back(b.substr(pos, next - pos));
        pos = next + 1;
    }
    const char16_t* p = path;
    for (;;) {
        // Only leading segments are consumed: "a/../b" keeps its ".." as text. With no dirs left,
        // a ".." is dropped: base "/a/" with "../../c" gives "/c".
        if (p[0] == u'.' && p[1] == u'.' && (p[2] == u'/' || p[2] == 0)) {
            if (!dirs.empty())
                dirs.pop_back();
            // A final ".." or "." with no slash after it stops on the terminator, so base "/a/b/"
            // with ".." gives "/a/".
            p += p[2] ? 3 : 2;
        } else if (p[0] == u'.' && (p[1] == u'/' || p[1] == 0)) {
            p += p[1] ? 2 : 1;
        } else {
            break;
        }
    }
    // An absolute base is rebuilt as root + '/' and then each dir + '/': base "/a/b/" with "../c"
    // gives "/" + "a/" + "c".
    std::u16string result = relative ? std::u16string() : root + u'/';
    for (const std::u16string& d : dirs)
        result += d + u'/';
    return result + p;
}

std::string _kovPathToOsUtf8(std::u16string_view path)
{
    std::lock_guard hold(_kovFileMutex());
    return kovUtf16ToUtf8(toOs(path));
}

size_t kovPathResolve(const char16_t* base, char16_t* output, size_t n, const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    return emit(_kovPathResolve(base, path), output, n);
}

size_t kovPathToOs(char16_t* output, size_t n, const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    return emit(toOs(path), output, n);
}

// Only backslashes change. No root token is recognised and no shared state is read, so no lock is
// taken.
size_t kovPathFromOs(char16_t* output, size_t n, const char16_t* osPath)
{
    std::u16string path = osPath;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return emit(path, output, n);
}

// Examples: "save", "a" and "dat" give "save/a.dat". An ext of ".dat" gives the same. An empty dir
// gives "a.dat" with no leading '/'.
size_t kovPathMake(const char16_t* dir, size_t n, char16_t* output, const char16_t* name, const char16_t* ext)
{
    std::u16string result = orEmpty(dir);
    if (!result.empty() && result.back() != u'/')
        result += u'/';
    result += orEmpty(name);
    if (ext && ext[0]) {
        if (ext[0] != u'.')
            result += u'.';
        result += ext;
    }
    return emit(result, output, n);
}

// The buffer is fixed at KOV_PATH_DIR_CAPACITY units. A larger return value shows that the result
// was cut. Only '/' counts: "a/b/c.txt" gives "a/b/".
size_t kovPathGetDir(const char16_t* source, char16_t* output)
{
    const std::u16string text = source;
    const size_t slash = text.rfind(u'/');
    return emit(slash == std::u16string::npos ? std::u16string() : text.substr(0, slash + 1), output,
        KOV_PATH_DIR_CAPACITY);
}

size_t kovPathChangeExt(size_t n, char16_t* output, const char16_t* path, const char16_t* ext)
{
    std::u16string result = path;
    // The name starts after the last '/' or '\', so a dot in a directory is left alone:
    // "v1.2/file" with "txt" gives "v1.2/file.txt". A dot at the name's start counts too: ".cfg"
    // with "ini" gives ".ini".
    const size_t nameStart = result.find_last_of(u"/\\") == std::u16string::npos ? 0 : result.find_last_of(u"/\\") + 1;
    const size_t dot = result.rfind(u'.');
    if (dot != std::u16string::npos && dot >= nameStart)
        result.resize(dot);
    if (ext && ext[0]) {
        if (ext[0] != u'.')
            result += u'.';
        result += ext;
    }
    return emit(result, output, n);
}
