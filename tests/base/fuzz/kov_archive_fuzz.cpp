// Mounts arbitrary bytes as a resource archive and reads every entry.
#include "base/kov/kovbase.h"
#include "base/kov/kovfile.h"
#include "base/kov/kovutf8.h"
#include "tests/base/fuzz/memory_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens archives by path, so one memory file is made on the first input and
    // refilled for each later one; kovBaseInit runs before that first use.
    static MemoryFile* const archive = [] {
        kovBaseInit();
        return new MemoryFile;
    }();
    // Inputs that cannot be written into the memory file are skipped.
    if (!archive->assign(data, size))
        return 0;

    const std::u16string name = kovUtf8ToUtf16(archive->path());
    std::vector<KOVRA_ARCHIVE_ENTRY> entries;
    // Entries are opened only when both the index read and the mount succeed.
    if (kovArchiveReadIndex(name.c_str(), &entries) == KOV_OK && kovArchiveMount(name.c_str()) == KOV_OK) {
        std::vector<uint8_t> buffer(4096);
        for (const KOVRA_ARCHIVE_ENTRY& entry : entries) {
            KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, entry.name.c_str(), KOV_FILE_TEXT);
            if (!file)
                continue;
            // kovFileRead is called with the file lock held, as the archive tests also do.
            KovFileLockGuard hold;
            size_t count = 0;
            // Reads until an error or a zero count ends the entry.
            while (kovFileRead(buffer.size(), buffer.data(), file, &count) == KOV_OK && count > 0) {
            }
            kovFileClose(file);
        }
    }
    // Start each input from an empty mount list.
    kovBaseTerm();
    kovBaseInit();
    return 0;
}
