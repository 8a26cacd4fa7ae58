#pragma once

#include "game/controller/controller_state.h"
#include "game/controller/input_history.h"

#include <cstdint>
#include <memory>

class File;

// Where a controller's state comes from; scripts tell device controllers
// apart with it (ctrlIsDevice).
enum class ControllerType : uint32_t {
    None = 0,
    Replay = 1,
    Device = 2,
    Brain = 3,
};

// The per-frame input of one player: 16 inputs, each with an event, status
// and intr flag and an analog value. The battle refreshes each player's
// controller once a frame; scripts read and overwrite the state for the rest
// of that frame. A controller made with a history kind records the state of
// every refresh, and the histories of a battle become its replay.
class Controller {
public:
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    virtual ~Controller() = default;

    // Frees what the controller keeps besides its state: the history (a
    // replaying controller also its records).
    virtual void release();
    virtual ControllerType getType() const = 0;
    // One frame of input. A controller nobody drives keeps its state; it
    // still records the frame, so that a recorded battle plays back.
    virtual void refresh();

    // Appends this frame's state to the history, when recording.
    void recordHistory();
    // Writes the replay stream of the history; nothing without one.
    void writeHistory(File& file) const;
    bool isRecording() const { return history_ != nullptr; }

    // Script access to input i. An index outside 0..15 reads as false or 0
    // and changes nothing.
    bool getEvent(int i) const;
    bool getStatus(int i) const;
    bool getIntr(int i) const;
    float getValue(int i) const;
    void setEvent(int i, bool on);
    void setStatus(int i, bool on);
    void setIntr(int i, bool on);
    void setValue(int i, float value);
    // All flags and values to 0.
    void clear();

    const ControllerState& state() const { return state_; }

protected:
    // HistoryKind::None records nothing.
    explicit Controller(HistoryKind historyKind);

    ControllerState state_;

private:
    std::unique_ptr<InputHistory> history_;
};

// The controller of a player without input: its state stays as the scripts
// leave it.
class ControllerNone final : public Controller {
public:
    explicit ControllerNone(HistoryKind historyKind) : Controller(historyKind) {}
    ControllerType getType() const override { return ControllerType::None; }
};
