// Reads any bytes as a sound-effect group file. Seed it with files written
// by `prp write`.
#include "base/lerr/lerr.h"
#include "sound/lse_group_file.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Cut counts are logged at level 1; keep the run quiet.
    static const bool quiet = (lLogSetThreshold(0), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    LSeGroupFile file;
    std::string error;
    if (!file.Parse(text.c_str(), "fuzz.prp", error))
        return 0;
    if (file.effects.size() > LSeGroupFile::kLargestEffect + 1)
        __builtin_trap();
    for (const LSeEffectSetting& effect : file.effects) {
        if (effect.count > LSeGroupFile::kMostVoices || effect.name.size() > 263)
            __builtin_trap();
    }
    return 0;
}
