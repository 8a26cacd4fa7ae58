// Virtual file layer: creating a directory with its missing parents, taking any folder named in another case.

#include "base/kov/kovpath.h"

#include "base/kov/kovfilestate.h"
#include "base/kov/kovutf8.h"

#include <cerrno>
#include <mutex>

#include <sys/stat.h>

namespace {

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

KOVRA_RESULT kovDirCreate(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    const std::string target = _kovPathToOsUtf8(_kovPathResolve(nullptr, path));
    std::string current;
    // Each '/'-separated part is taken in turn, and the empty parts left by a leading or doubled
    // slash are skipped: for /a//b the folders tried are /a and then /a/b.
    size_t pos = 0;
    while (pos < target.size()) {
        size_t next = target.find('/', pos);
        if (next == std::string::npos)
            next = target.size();
        if (next > pos) {
            const std::string part = target.substr(pos, next - pos);
            // A folder already there under any letter case is reused, so save does not make a
            // second folder beside an existing Save.
            std::string candidate = _kovDiskChild(current, part);
            if (candidate.empty()) {
                candidate = current + "/" + part;
                // A folder that appeared after the lookup is accepted, and a plain file of that
                // name is then caught by the check below.
                if (mkdir(candidate.c_str(), 0755) != 0 && errno != EEXIST)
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
