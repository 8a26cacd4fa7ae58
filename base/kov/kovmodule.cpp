// Framework: the running executable's path, directory and file name, read once from /proc/self/exe.

#include "base/kov/kovmodule.h"

#include <climits>

#include <unistd.h>

namespace {

std::string readModulePath()
{
    std::string path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

const std::string& kovModulePath()
{
    static const std::string path = readModulePath();
    return path;
}

std::string kovModuleDirectory()
{
    const std::string& path = kovModulePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string kovModuleFileName()
{
    const std::string& path = kovModulePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
