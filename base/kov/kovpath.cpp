#include "base/kov/kovpath.h"

#include "base/kov/kovfilestate.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::u16string> appSubdirectory;

size_t emit(const std::u16string& text, char16_t* output, size_t n)
{
    if (output && n > 0)
        kovStrCopy(text.c_str(), output, n);
    return text.size();
}

std::u16string orEmpty(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::string absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeDirectory()
{
    std::string home = absoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    return home;
}

std::string rootDirectory(std::u16string_view token)
{
    auto is = [&](const char16_t* name, size_t length) {
        return token.size() == length && kovStrEqualNoCaseN(token.data(), name, static_cast<ptrdiff_t>(length));
    };
    if (is(u"<tmp>", 5)) {
        const std::string tmp = absoluteEnv("TMPDIR");
        return tmp.empty() ? "/tmp" : tmp;
    }
    if (is(u"<localappdata>", 14)) {
        const std::string data = absoluteEnv("XDG_DATA_HOME");
        return data.empty() ? homeDirectory() + "/.local/share" : data;
    }
    if (is(u"<userappdata>", 13)) {
        const std::string config = absoluteEnv("XDG_CONFIG_HOME");
        return config.empty() ? homeDirectory() + "/.config" : config;
    }
    return kovModuleDirectory();
}

std::u16string toOs(std::u16string_view path)
{
    std::u16string out;
    if (path.size() >= 3 && path[0] == u'/' && path[1] == u'/' && path[2] == u'<') {
        const size_t close = path.find(u'>');
        std::u16string_view rest;
        std::string dir;
        if (close == std::u16string_view::npos) {
            dir = rootDirectory(u"");
            rest = path.substr(2);
        } else {
            dir = rootDirectory(path.substr(2, close - 1));
            rest = path.substr(close + 1);
            if (!rest.empty() && (rest[0] == u'/' || rest[0] == u'\\'))
                rest.remove_prefix(1);
        }
        if (!dir.empty() && dir.back() == '/')
            dir.pop_back();
        out = kovUtf8ToUtf16(dir);
        if (appSubdirectory) {
            std::u16string sub = *appSubdirectory;
            while (!sub.empty() && sub.back() == u'/')
                sub.pop_back();
            out += u'/';
            out += sub;
        }
        out += u'/';
        out += rest;
    } else if (path.size() >= 2 && path[0] == u'/' && path[1] == u'/') {
        out = path.substr(1);
    } else {
        out = path;
    }
    std::replace(out.begin(), out.end(), u'\\', u'/');
    return out;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

} // namespace

std::u16string _kovPathResolve(const char16_t* base, const char16_t* path)
{
    if (path[0] == u'/')
        return path;
    const std::u16string b = base ? std::u16string(base) : kovUtf8ToUtf16(kovModuleDirectory());
    // A relative base (a script directory such as "start/") stays relative,
    // so that names resolved against it still match archive entries, which
    // are stored without a leading '/'.
    const bool relative = b.empty() || b[0] != u'/';
    std::u16string root;
    size_t pos = 0;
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
        if (next > pos)
            dirs.push_back(b.substr(pos, next - pos));
        pos = next + 1;
    }
    const char16_t* p = path;
    for (;;) {
        if (p[0] == u'.' && p[1] == u'.' && (p[2] == u'/' || p[2] == 0)) {
            if (!dirs.empty())
                dirs.pop_back();
            p += p[2] ? 3 : 2;
        } else if (p[0] == u'.' && (p[1] == u'/' || p[1] == 0)) {
            p += p[1] ? 2 : 1;
        } else {
            break;
        }
    }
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
    std::string current;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool leaf = i + 1 == parts.size();
        std::string candidate = current + "/" + parts[i];
        if (!exists(candidate)) {
            const std::string match = matchInDirectory(current, parts[i]);
            if (!match.empty())
                candidate = current + "/" + match;
            else if (!(leaf && leafMayBeMissing))
                return {};
        }
        current = std::move(candidate);
    }
    if (current.empty() || osPath.back() == '/')
        current += '/';
    return current;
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

size_t kovPathFromOs(char16_t* output, size_t n, const char16_t* osPath)
{
    std::u16string path = osPath;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return emit(path, output, n);
}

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

void kovFileSetAppDir(const char16_t* dir)
{
    std::lock_guard hold(_kovFileMutex());
    if (!dir) {
        appSubdirectory.reset();
        return;
    }
    appSubdirectory = dir;
    if (appSubdirectory->empty() || appSubdirectory->back() != u'/')
        *appSubdirectory += u'/';
}

KOVRA_RESULT kovDirCreate(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    const std::string target = kovUtf16ToUtf8(toOs(_kovPathResolve(nullptr, path)));
    std::string current;
    size_t pos = 0;
    while (pos < target.size()) {
        size_t next = target.find('/', pos);
        if (next == std::string::npos)
            next = target.size();
        if (next > pos) {
            const std::string part = target.substr(pos, next - pos);
            std::string candidate = current + "/" + part;
            if (!exists(candidate)) {
                const std::string match = matchInDirectory(current, part);
                if (!match.empty())
                    candidate = current + "/" + match;
                else if (mkdir(candidate.c_str(), 0755) != 0 && errno != EEXIST)
                    return KOV_E_NOT_WRITABLE;
            }
            if (!isDirectory(candidate))
                return KOV_E_NOT_WRITABLE;
            current = std::move(candidate);
        }
        pos = next + 1;
    }
    return KOV_OK;
}
