#include "game/controller/controller_replay.h"

#include "game/file/file.h"
#include "game/report/game_report.h"

#include <algorithm>

namespace {

// Records read at a time: ten seconds of frames.
constexpr uint32_t kWindowRecords = 600;

} // namespace

ControllerReplay::ControllerReplay(std::shared_ptr<File> file)
    : Controller(HistoryKind::None), file_(std::move(file))
{
    const uint32_t kind = file_->readU32();
    const uint32_t count = file_->readU32();
    if (kind != static_cast<uint32_t>(HistoryKind::Digital) && kind != static_cast<uint32_t>(HistoryKind::DigitalAnalog))
        gameFatal(u"Error: [%s] 不明なリプレイ種別です(%u)", "ControllerReplay::ControllerReplay", kind);
    kind_ = static_cast<HistoryKind>(kind);

    const uint64_t recordBytes = InputHistory::recordBytes(kind_);
    const uint64_t held = file_->remainingBytes() / recordBytes;
    next_ = file_->position();
    if (count > held) {
        // The first record the file does not hold whole fails to read just
        // where reading the stream from its start would have failed, with
        // the same error (the file's size is fixed while it is open).
        file_->seek(next_ + held * recordBytes);
        readRecord();
    }
    // Past the records: where the next player's stream begins.
    file_->seek(next_ + count * recordBytes);
    unread_ = count;
    const uint32_t window = std::min(count, kWindowRecords);
    masks_.reserve(window);
    if (kind_ == HistoryKind::DigitalAnalog)
        values_.reserve(window);
}

void ControllerReplay::release()
{
    file_.reset();
    unread_ = 0;
    masks_ = {};
    values_ = {};
    cursor_ = 0;
    Controller::release();
}

void ControllerReplay::refresh()
{
    if (cursor_ == masks_.size()) {
        if (unread_ == 0)
            gameFatal(u"Error: [%s] リプレイ異常", "ControllerReplay::refresh");
        refill();
    }
    state_.setFlagMask(masks_[cursor_]);
    if (kind_ == HistoryKind::DigitalAnalog)
        state_.value = values_[cursor_];
    ++cursor_;
}

void ControllerReplay::refill()
{
    masks_.clear();
    values_.clear();
    cursor_ = 0;
    // The players' streams share the file: each reads from where its own
    // records go on.
    file_->seek(next_);
    const uint32_t records = std::min(unread_, kWindowRecords);
    for (uint32_t r = 0; r < records; ++r)
        readRecord();
    next_ += uint64_t{records} * InputHistory::recordBytes(kind_);
    unread_ -= records;
}

void ControllerReplay::readRecord()
{
    masks_.push_back(file_->readU64());
    if (kind_ == HistoryKind::DigitalAnalog) {
        std::array<float, ControllerState::kInputCount>& values = values_.emplace_back();
        for (float& value : values)
            value = file_->readF32();
    }
}
