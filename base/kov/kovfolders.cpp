// The data folders behind the root tokens of virtual paths, and the
// application subdirectory that follows them.

#include "base/kov/kovpath.h"

#include "base/kov/kovfilestate.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace {

// Empty means no subdirectory. When set through kovFileSetAppDir it always ends in '/'.
std::optional<std::u16string> appSubdirectory;

// Only an absolute value counts; an unset or relative variable gives an empty string, which makes
// the caller fall back.
std::string absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeDirectory()
{
    // HOME first, then the password database; when both fail the result is empty and the fallbacks
    // become root-relative, e.g. "/.config".
    std::string home = absoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    return home;
}

// Tokens are matched without regard to case; any token not listed here, unknown ones included,
// maps to the module's directory.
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

} // namespace

std::u16string _kovFolderOfRoot(std::u16string_view token)
{
    std::lock_guard hold(_kovFileMutex());
    std::string dir = rootDirectory(token);
    // One trailing '/' is trimmed so the join below does not double it: "/tmp/" becomes "/tmp".
    if (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    std::u16string folder = kovUtf8ToUtf16(dir);
    if (appSubdirectory) {
        std::u16string sub = *appSubdirectory;
        // The stored subdirectory's trailing slashes are stripped, so "/tmp" with "game/" gives
        // "/tmp/game".
        while (!sub.empty() && sub.back() == u'/')
            sub.pop_back();
        folder += u'/';
        folder += sub;
    }
    return folder;
}

void kovFileSetAppDir(const char16_t* dir)
{
    std::lock_guard hold(_kovFileMutex());
    // Null clears the subdirectory; an empty string is stored as "/", which joins as a bare
    // trailing '/'.
    if (!dir) {
        appSubdirectory.reset();
        return;
    }
    appSubdirectory = dir;
    if (appSubdirectory->empty() || appSubdirectory->back() != u'/')
        *appSubdirectory += u'/';
}
