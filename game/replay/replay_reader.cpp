#include "game/replay/replay_reader.h"

#include "base/kov/kovfile.h"
#include "game/file/file.h"
#include "game/report/game_report.h"

uint32_t openReplay(File& file, const char16_t* name, uint32_t gameVersion)
{
    file.create(KOV_FILE_READ_DISK, name, 0);
    if (file.readU32() != gameVersion) {
        // The battle set-up reads replays; its tag names the failure.
        gameFatal(u"Error: [%s] リプレイデータのバージョンが異なります", "ab::Engine::setupResources");
    }
    return file.readU32();
}
