#pragma once

// A battle whose system and player scripts are the scoretip and action test
// scripts: they run, once per frame, the order the test puts into their
// global "command". The system directory holds a token model "tip" with the
// animation "normal".
#include "tests/battle/battle_engine_fixture.h"

#include "game/script/script_vm.h"

#include <filesystem>
#include <string>
#include <vector>

namespace battletest {

inline tools::l3do::Model TipModel()
{
    tools::l3do::Model model = StageModel();
    model.anims[1].name = "normal";
    return model;
}

class ActionBattleFixture : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        if (!ready)
            return;
        const std::filesystem::path scripts = FACEOFF_TEST_SCRIPT_DIR "/scoretips";
        const std::filesystem::path root = temp.path();
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(scripts / "system/main.cnut", root / "system/main.cnut", overwrite);
        for (const char* player : {"player0", "player1"})
            std::filesystem::copy_file(scripts / "player/main.cnut", root / player / "main.cnut", overwrite);
        putFile("system/tip.dgo", tools::l3do::WriteModel(TipModel(), tools::l3do::kLatestVersion));
    }

    // The order that the machine's script runs at its next work.
    static void order(ScriptVM* machine, int command)
    {
        machine->getRootTable().setInteger(u"command", command);
    }

    // The printed lines that start with `prefix`, in order.
    static std::vector<std::string> printedStarting(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : printed())
            if (line.starts_with(prefix))
                out.push_back(line);
        return out;
    }
};

} // namespace battletest
