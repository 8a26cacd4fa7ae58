#include "game/replay/replay_writer.h"

#include "base/kov/kovfile.h"
#include "game/controller/controller.h"
#include "game/report/game_report.h"

ReplayWriter::ReplayWriter(const char16_t* name, uint32_t gameVersion, uint32_t seed)
    : name_(name)
{
    file_.emplace();
    if (!file_->createUnnamed(name_.c_str())) {
        temporary_ = name_ + u".tmp";
        file_->create(KOV_FILE_WRITE_ALT, temporary_.c_str(), KOV_FILE_CREATE);
    }
    try {
        file_->writeU32(gameVersion);
        file_->writeU32(seed);
    } catch (...) {
        discard();
        throw;
    }
}

ReplayWriter::~ReplayWriter()
{
    if (!placed_)
        discard();
}

void ReplayWriter::discard()
{
    file_.reset();
    if (!temporary_.empty())
        kovFileRemove(temporary_.c_str());
}

void ReplayWriter::finish(std::span<const Controller* const> controllers)
{
    if (finishing_)
        return;
    finishing_ = true;
    for (const Controller* controller : controllers) {
        if (controller)
            controller->writeHistory(*file_);
    }
    bool placed;
    if (temporary_.empty()) {
        placed = file_->closeAs(name_.c_str());
    } else {
        file_->close();
        placed = kovFileRename(temporary_.c_str(), name_.c_str()) == KOV_OK;
    }
    if (!placed)
        gameFatal(u"Error: [%s] ファイル操作でエラーが発生しました。", "ReplayWriter::finish");
    placed_ = true;
}
