#pragma once

#include "battle/camera/ab_camera.h"
#include "battle/core/ab_battle.h"
#include "battle/core/ab_common_state.h"
#include "battle/engine/ab_guide.h"
#include "battle/rules/ab_parameters.h"
#include "battle/scoretip/ab_scoretip_manager.h"
#include "battle/stage/ab_stage.h"

#include "game/engine/ab_engine_setup.h"
#include "game/engine/engine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Controller;
class File;
class ReplayWriter;
class ScriptVM;
class SpriteManager;

namespace ab {

class BulletManager;
class Player;

// One battle: two players driven by their controllers fight on a stage under
// the control of the system, stage and player scripts. The screen engine's
// globalPrepareNextAbEngine fills the setup and the System runs the engine
// like any other. Its actors and the natives of its machines see it as the
// Battle.
class Engine : public ::Engine, public Battle {
public:
    Engine();
    // Releases every actor before deleting any, so that no release tells a
    // player that is already gone.
    ~Engine() override;

    // Binds the engine to the System and keeps the setup's directories and
    // names interned.
    void init(System& owner, const EngineSetup& setup);

    // The replay header, the effects, the system script, the stage, the
    // players, the brains, the views and the guides, in that order.
    void setupResources() override;
    // One battle frame.
    void update() override;
    // The views of the battle, then the sprites of the system guide and of
    // the system script over them.
    void draw() override;
    // The battle ran to its end: its replay is written and put in place, and
    // with it the results the referee wrote are kept: from then on the run
    // has ended, and an abandon takes neither back.
    void finishRun() override;
    // The battle left with an error or a quit request, or the process ends
    // in its middle (the display lost): the System's parameters go back to
    // what the battle found as it set up, and the replay not placed goes
    // with its temporary, so that only a battle that ran to its end leaves
    // results and a replay.
    void abandonRun() noexcept override;

    // (Re)starts the system actor: its sprites, sound-effect group, script
    // and the parameter tables it defines.
    void startSystem();

    ::Engine* scriptOwner() override { return this; }
    System* system() const override { return ::Engine::system(); }
    ScriptVMManager* manager() const override { return ::Engine::manager(); }
    uint32_t seed() const override { return ::Engine::seed(); }
    KOVRA_RAND* random() const override { return ::Engine::random(); }
    KOVRA_TIMER* timer() const override { return ::Engine::timer(); }
    bool isTaskEnable() const override { return ::Engine::isTaskEnable(); }
    void setTaskEnable(bool enable) override { ::Engine::setTaskEnable(enable); }

    // The operations of the battle's natives.
    void setDrawTypeNormal(bool normal) override { drawTypeNormal_ = normal; }
    bool isDrawTypeNormal() const { return drawTypeNormal_; }
    // The latest request of a frame wins; it takes effect at the next step.
    void requestQuiescence(int32_t playerIndex, int32_t frames) override;
    bool isQuiescenceOwner(int32_t playerIndex) const override { return quiescenceOwner_ == playerIndex; }
    // Removes the player's bullets in flight and its fire requests.
    void removePlayerBullets(int32_t playerIndex) override;
    // Ends every live bullet and scoretip; definitions stay.
    void clearRuntimeResources() override;
    // Null until the set-up has made it (the system script's "init" runs
    // before).
    BulletManager* bullets() const override { return bullets_.get(); }

    Player* player(size_t index) const override { return index < PLAYER_COUNT ? players_[index].get() : nullptr; }
    Stage& stage() override { return stage_; }
    Guide* systemGuide() const { return systemGuide_.get(); }
    Guide* viewGuide(size_t view) const { return view < PLAYER_COUNT ? viewGuides_[view].get() : nullptr; }
    int32_t viewCount() const override { return viewCount_; }
    int32_t viewPlayer(size_t view) const override { return viewPlayers_[view]; }
    SpriteManager* systemSprites() const override { return systemSprites_.get(); }
    ScriptVM* systemScript() const { return systemScript_; }
    CommonState& common() override { return common_; }
    ParameterTable& systemParameters() override { return common_.systemParameters; }
    std::vector<ParameterDefine>& playerParameterDefines() override { return playerDefines_; }
    const EngineSetup& settings() const { return settings_; }
    ScoretipManager& scoretips() override { return scoretips_; }

    // The interned directories of the setup.
    const SQChar* systemDirectory() const override { return systemDirectory_; }
    const SQChar* seDirectory() const { return seDirectory_; }
    const SQChar* stageDirectory() const override { return stageDirectory_; }
    const SQChar* playerDirectory(size_t index) const override { return playerDirectories_[index]; }
    const SQChar* brainDirectory(size_t index) const { return brainDirectories_[index]; }

    // The sound-effect group list of the stage (and of a player's
    // directory) under this battle's sound-effect directory.
    std::vector<char16_t> seGroupList(const SQChar* stage, const SQChar* playerDir, bool withStage) const override;

    // Cameras (ab_engine_cameras.cpp): one per existing player, scripted for
    // the players that are drawn. The camera of a player, null when absent.
    Camera* camera(size_t playerIndex) const override;
    // The camera a view is seen through: its player's. A view without one
    // (none drawn, or asked for before the cameras exist) gets a camera with
    // the default matrices, so drawing never has to check.
    Camera& viewCamera(size_t view);

private:
    void createCameras();
    void updateCameras();
    void releaseCameras();

    // The players' controllers in player order, null for absent players.
    std::array<const Controller*, PLAYER_COUNT> controllers() const;
    void startReplay();
    void loadEffects();
    void createPlayers();
    std::unique_ptr<Controller> makeController(size_t index);
    // Once both players and their controllers exist.
    void startBrains();
    void createViews();
    void createGuides();
    // Has the device make now what drawing the sprites of the guides and the
    // system takes, so that the first frame makes none.
    void prepareSprites();
    // One view through its camera: the players with their shadows, the
    // stage (not while a player holds the battle still), the effects, the
    // blended geometry, then the view guide's sprites.
    void drawView(ViewKind kind, size_t view);
    void createBullets();
    // The bullet phase of the frame step.
    void stepBullets();

    // Each existing player's move kept inside the stage's move box.
    void clampPlayers();
    // The swept separation of the two players' moves.
    void separatePlayers();
    void normalStep();
    void stepQuiescence();
    // One step of every guide's script, the views' guides first, then the
    // system's; the normal and the quiescent step run it after the cameras.
    void updateGuides();
    void releaseSystem();

    EngineSetup settings_;
    const SQChar* systemDirectory_ = nullptr;
    const SQChar* seDirectory_ = nullptr;
    const SQChar* stageDirectory_ = nullptr;
    std::array<const SQChar*, PLAYER_COUNT> playerDirectories_{};
    std::array<const SQChar*, PLAYER_COUNT> brainDirectories_{};
    // Replay file names as given (the file layer finds either case); empty
    // for none.
    std::u16string replaySave_;
    std::u16string replayLoad_;
    const SQChar* captureDirectory_ = nullptr;

    // The System's parameters as the battle found them.
    struct FoundParameters {
        std::vector<int32_t> integers;
        std::vector<std::u16string> strings;
    };
    std::optional<FoundParameters> foundParameters_;
    std::unique_ptr<ReplayWriter> replayOut_;
    // The replay played back, from its header to the players' set-up; the
    // replaying controllers keep it open while they read their records.
    std::shared_ptr<File> replayIn_;
    Stage stage_;
    std::array<std::unique_ptr<Player>, PLAYER_COUNT> players_;
    std::unique_ptr<BulletManager> bullets_;
    std::array<std::unique_ptr<Camera>, PLAYER_COUNT> cameras_;
    Camera defaultCamera_;
    std::unique_ptr<Guide> systemGuide_;
    std::array<std::unique_ptr<Guide>, PLAYER_COUNT> viewGuides_;
    int32_t viewCount_ = 0;
    std::array<int32_t, PLAYER_COUNT> viewPlayers_{NO_PLAYER, NO_PLAYER};
    std::unique_ptr<SpriteManager> systemSprites_;
    // Owned; the manager lists it.
    ScriptVM* systemScript_ = nullptr;
    bool drawTypeNormal_ = false;
    int32_t quiescenceOwner_ = NO_PLAYER;
    int32_t quiescenceFrames_ = 0;
    int32_t pendingOwner_ = NO_PLAYER;
    int32_t pendingFrames_ = 0;
    CommonState common_;
    std::vector<ParameterDefine> playerDefines_;
    ScoretipManager scoretips_{*this};
};

// Registers the maker of battle engines with the screen engine's set-up.
void registerBattleEngine();

} // namespace ab
