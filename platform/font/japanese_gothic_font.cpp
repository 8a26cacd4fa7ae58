#include "platform/font/japanese_gothic_font.h"

#include <sys/stat.h>

namespace {

// The package's own file first, then the name under which the system's
// alternatives offer whichever Japanese gothic font is installed.
constexpr const char* kCandidates[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

bool isRegularFile(const char* path)
{
    struct stat status{};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::string findJapaneseGothicFontFile()
{
    for (const char* candidate : kCandidates) {
        if (isRegularFile(candidate))
            return candidate;
    }
    return {};
}
