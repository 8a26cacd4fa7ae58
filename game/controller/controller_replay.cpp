#include "game/controller/controller_replay.h"

#include "game/file/file.h"
#include "game/report/game_report.h"

#include <algorithm>

ControllerReplay::ControllerReplay(File& file) : Controller(HistoryKind::None)
{
    const uint32_t kind = file.readU32();
    const uint32_t count = file.readU32();
    if (kind != static_cast<uint32_t>(HistoryKind::Digital) && kind != static_cast<uint32_t>(HistoryKind::DigitalAnalog))
        gameFatal(u"Error: [%s] 不明なリプレイ種別です(%u)", "ControllerReplay::ControllerReplay", kind);
    kind_ = static_cast<HistoryKind>(kind);

    // A count that claims more than the file holds fails at the first
    // missing record; until then the records read are all the memory taken.
    const uint64_t fits = file.remainingBytes() / InputHistory::recordBytes(kind_);
    const size_t reserved = static_cast<size_t>(std::min<uint64_t>(count, fits));
    masks_.reserve(reserved);
    if (kind_ == HistoryKind::DigitalAnalog)
        values_.reserve(reserved);
    for (uint32_t r = 0; r < count; ++r) {
        masks_.push_back(file.readU64());
        if (kind_ == HistoryKind::DigitalAnalog) {
            std::array<float, ControllerState::kInputCount>& values = values_.emplace_back();
            for (float& value : values)
                value = file.readF32();
        }
    }
}

void ControllerReplay::release()
{
    masks_ = {};
    values_ = {};
    cursor_ = 0;
    Controller::release();
}

void ControllerReplay::refresh()
{
    if (cursor_ >= masks_.size())
        gameFatal(u"Error: [%s] リプレイ異常", "ControllerReplay::refresh");
    state_.setFlagMask(masks_[cursor_]);
    if (kind_ == HistoryKind::DigitalAnalog)
        state_.value = values_[cursor_];
    ++cursor_;
}
