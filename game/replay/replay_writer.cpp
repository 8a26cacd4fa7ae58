#include "game/replay/replay_writer.h"

#include "base/kov/kovfile.h"
#include "game/controller/controller.h"
#include "game/report/game_report.h"

ReplayWriter::ReplayWriter(const char16_t* name, uint32_t gameVersion, uint32_t seed)
    : name_(name)
{
    // Recorded for a name that holds a folder, a pipe or a device, the
    // replay could not take its place at the end: it is refused before a
    // frame is recorded.
    if (kovFileIsNotRegular(name))
        gameFatal(u"Error: [%s] replay file \"%ls\" is not a regular file that can be written",
            "ReplayWriter::ReplayWriter", kovFileDiskPath(name));
    file_.createReplacement(name);
    file_.writeU32(gameVersion);
    file_.writeU32(seed);
}

void ReplayWriter::finish(std::span<const Controller* const> controllers)
{
    if (finishing_)
        return;
    finishing_ = true;
    for (const Controller* controller : controllers) {
        if (controller)
            controller->writeHistory(file_);
    }
    if (!file_.closeAs(name_.c_str()))
        file_.fail("ReplayWriter::finish");
    placed_ = true;
}
