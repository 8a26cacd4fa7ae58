#pragma once

#include "game/controller/controller.h"

struct KOVRA_INPUT;

// A player on a local input device: each refresh updates the device's
// button tracker (one of the System's, which outlives every engine) and takes
// its flags: pressed as the event, held as the status, and as intr the full
// press for an input the device reports analog, the double press for the
// others.
class ControllerInput final : public Controller {
public:
    ControllerInput(HistoryKind historyKind, KOVRA_INPUT& tracker);

    ControllerType getType() const override { return ControllerType::Device; }
    void refresh() override;

private:
    KOVRA_INPUT& tracker_;
};
