#pragma once

#include <array>
#include <cstdint>
#include <string>

class Engine;
class System;

namespace ab {

// What a script asks of the next battle: its script directories, the
// players' controllers, the views to draw, replay files and frame captures.
// The screen engine fills it; the battle library, which the game library
// does not link, registers the maker that turns it into a battle engine.
struct EngineSetup {
    static constexpr size_t PLAYER_COUNT = 2;

    struct Controller {
        // The System's input-device slot the controller reads, or -1.
        int32_t deviceSlot = -1;
        // Empty without a brain.
        std::u16string brain;
        int32_t brainLevel = 0;
    };

    std::u16string system;
    std::u16string se;
    std::u16string stage;
    std::array<std::u16string, PLAYER_COUNT> players;
    std::array<Controller, PLAYER_COUNT> controllers;
    std::array<bool, PLAYER_COUNT> drawTargets{};
    std::u16string inputHistorySave;
    std::u16string inputHistoryReplay;
    std::u16string drawSave;
    int32_t drawSaveSpan = 0;
};

// Makes a battle engine of the System from a setup; the engine is the
// caller's.
using EngineMaker = ::Engine* (*)(System& system, const EngineSetup& setup);

// Called by the battle library at start-up; null takes the maker back.
void registerEngineMaker(EngineMaker maker);
// Null while none is registered.
EngineMaker engineMaker();

} // namespace ab
