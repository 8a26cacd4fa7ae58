/*
 * Runs one battle and is the Battle that its actors and natives see. init interns the directories
 * and checks the replay names. setupResources then builds the parts in a fixed order: replay,
 * effects, system script, bullets, stage, players, brains, cameras, views and guides. Each frame,
 * update does one of three things: it refreshes the controllers while tasks are off, runs a
 * quiescence step that moves only one player, or runs a normal step that moves the stage, players,
 * attacks and bullets. finishRun and abandonRun close the replay, and abandonRun also puts back
 * the system parameters saved at setup.
 */
#include "battle/engine/ab_engine.h"

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet_manager.h"
#include "battle/brain/ab_controller_brain.h"
#include "battle/core/ab_environments.h"
#include "battle/engine/ab_se_group_list.h"
#include "battle/units/ab_collide_players.h"

#include "game/config/config.h"
#include "game/controller/controller_input.h"
#include "game/controller/controller_replay.h"
#include "game/file/file.h"
#include "game/replay/replay_reader.h"
#include "game/replay/replay_writer.h"
#include "game/report/game_report.h"
#include "game/resource/load_se_group.h"
#include "game/resource/resource_path.h"
#include "game/run/run_globals.h"
#include "game/script/script_vm.h"
#include "game/script/script_vm_manager.h"
#include "game/sprite/sprite_manager.h"
#include "game/system/system.h"

#include "base/dbtl/darray.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <memory>
#include <utility>

namespace ab {

namespace {

constexpr const char* SETUP_TAG = "ab::Engine::setupResources";

// An empty text gives null, so an absent player or brain directory later reads as none:
// createPlayers stops there and makeController skips the brain.
const SQChar* internDirectoryIfAny(ScriptVMManager& manager, const std::u16string& text)
{
    return text.empty() ? nullptr : manager.internDirectory(text.c_str());
}

// Longest replay file name, in UTF-16 units.
constexpr size_t REPLAY_NAME_MOST = 127;

// The name of a replay file: kept as given, or reported when it cannot name
// the file it says (too long, or cut by a NUL), rather than writing or
// reading another one.
std::u16string checkedReplayName(const std::u16string& name)
{
    // An empty name passes and means that direction of replay is not used.
    if (name.size() > REPLAY_NAME_MOST || name.find(u'\0') != std::u16string::npos)
        gameFatal(u"Error: [%s] リプレイファイル名\"%ls\"が長すぎるか、NULを含んでいます。", "ab::Engine::init", name);
    return name;
}

LSeManager* seManagerOf(System& system)
{
    const L3DRenderer* renderer = system.renderer().Get();
    // Null without a renderer; every caller then skips the sound work.
    return renderer ? l3dGetSeManager(*renderer) : nullptr;
}

L3DEffectManager* effectManagerOf(System& system)
{
    const L3DRenderer* renderer = system.renderer().Get();
    return renderer ? l3dGetEffectManager(*renderer) : nullptr;
}

uint32_t gameVersion(System& system)
{
    // 0 without a config; the value goes to both the replay writer and openReplay.
    return system.config() ? system.config()->version : 0;
}

// The end of a move as a point of the ground plane.
GroundPoint groundEnd(const Player& player)
{
    // Summed in 64 bits and saturated, so a position of 2147483000 with a move of 1000 ends at
    // 2147483647 instead of wrapping negative.
    return {saturateToInt32(int64_t{player.position.x} + player.motion.move.x),
            saturateToInt32(int64_t{player.position.z} + player.motion.move.z)};
}

// A player's new end after the contact: its placed point plus half of what
// remained of the other's move.
void moveToContact(Player& player, GroundPoint placed, GroundPoint otherEnd, GroundPoint otherPlaced)
{
    // The shift rounds down, so a leftover of -3 adds -2. The result is then turned back into a
    // move from the current position.
    const int64_t x = int64_t{placed.x} + ((int64_t{otherEnd.x} - otherPlaced.x) >> 1);
    const int64_t z = int64_t{placed.z} + ((int64_t{otherEnd.z} - otherPlaced.z) >> 1);
    player.motion.move.x = saturateToInt32(x - player.position.x);
    player.motion.move.z = saturateToInt32(z - player.position.z);
}

} // namespace

Engine::Engine() = default;

// Every part is released first, while the others still exist, and only then are the objects
// destroyed: players and bullets let go before the cameras and the system script, and the stage,
// bullets and replay file go last.
Engine::~Engine()
{
    for (std::unique_ptr<Player>& player : players_)
        if (player)
            player->release();
    if (bullets_)
        bullets_->release();
    releaseCameras();
    playerDefines_.clear();
    releaseSystem();
    scoretips_.resize(0);
    for (std::unique_ptr<Guide>& guide : viewGuides_)
        guide.reset();
    systemGuide_.reset();
    for (std::unique_ptr<Camera>& camera : cameras_)
        camera.reset();
    for (std::unique_ptr<Player>& player : players_)
        player.reset();
    stage_.release();
    bullets_.reset();
    replayIn_.reset();
}

void Engine::init(System& owner, const EngineSetup& setup)
{
    ::Engine::init(&owner, setup.system.c_str());
    // Kept for setupResources, which later reads the controllers, drawTargets and drawSaveSpan.
    settings_ = setup;
    ScriptVMManager& names = *manager();
    systemDirectory_ = names.internDirectory(setup.system.c_str());
    seDirectory_ = names.internDirectory(setup.se.c_str());
    stageDirectory_ = names.internDirectory(setup.stage.c_str());
    for (size_t i = 0; i < PLAYER_COUNT; ++i) {
        playerDirectories_[i] = internDirectoryIfAny(names, setup.players[i]);
        brainDirectories_[i] = internDirectoryIfAny(names, setup.controllers[i].brain);
    }
    // Both names are checked even though startReplay uses at most one, with save ahead of load.
    replaySave_ = checkedReplayName(setup.inputHistorySave);
    replayLoad_ = checkedReplayName(setup.inputHistoryReplay);
    captureDirectory_ = internDirectoryIfAny(names, setup.drawSave);
}

std::vector<char16_t> Engine::seGroupList(const SQChar* stage, const SQChar* playerDir, bool withStage) const
{
    return makeSeGroupList(seDirectory_, stage, playerDir, withStage);
}

std::array<const Controller*, Engine::PLAYER_COUNT> Engine::controllers() const
{
    // An absent player gives a null entry; finishRun hands the list to the replay writer.
    std::array<const Controller*, PLAYER_COUNT> list{};
    for (size_t i = 0; i < PLAYER_COUNT; ++i)
        list[i] = players_[i] ? players_[i]->controller() : nullptr;
    return list;
}

void Engine::setupResources()
{
    System& owner = *system();
    // A copy of the system's parameter tables, taken before the base setup, for abandonRun to
    // restore.
    foundParameters_ = FoundParameters{owner.integerParameters(), owner.stringParameters()};
    ::Engine::setupResources();
    systemScript_ = nullptr;
    if (captureDirectory_)
        setCapture(captureDirectory_, static_cast<uint32_t>(settings_.drawSaveSpan));
    else
        setCapture(nullptr, 0);
    // The replay comes first because loading one replaces the battle seed, and every later script
    // and generator must see the final seed.
    startReplay();
    loadEffects();
    startSystem();
    createBullets();
    stage_.setup(*this, stageDirectory_);
    if (L3DRenderer* renderer = system()->renderer().Get()) {
        stage_.prepareDrawing(*renderer);
        renderer->PrepareStreams();
    }
    // Players start at the stage's startAngle and startPosition, so the stage must be set up
    // before them.
    createPlayers();
    // Each replay controller holds its own share of the file. Dropping the engine's share leaves
    // the file open only through them, and later makeController calls no longer make replay
    // controllers.
    replayIn_.reset();
    // Brains start only once every player, and so every controller, exists.
    startBrains();
    createCameras();
    // Views need the players; guides after them need viewPlayers_ and viewCount_.
    createViews();
    createGuides();
    prepareSprites();
}

void Engine::startReplay()
{
    System& owner = *system();
    if (!replaySave_.empty()) {
        // The writer records the current seed. A loaded replay instead supplies the seed that this
        // battle then uses.
        replayOut_ = std::make_unique<ReplayWriter>(replaySave_.c_str(), gameVersion(owner), seed());
    } else if (!replayLoad_.empty()) {
        replayIn_ = std::make_shared<File>();
        setRandomSeed(openReplay(*replayIn_, replayLoad_.c_str(), gameVersion(owner)));
    }
}

void Engine::loadEffects()
{
    System& owner = *system();
    L3DRenderer* renderer = owner.renderer().Get();
    L3DEffectManager* effects = effectManagerOf(owner);
    // Without a renderer or an effect manager, no effects or effect sound groups are loaded.
    if (!renderer || !effects)
        return;
    const std::string definitions =
        resourceNarrow(resourceResolve(systemDirectory_, u"effect/effdef", SETUP_TAG), SETUP_TAG);
    const std::string data = resourceNarrow(resourceResolve(systemDirectory_, u"effect/effdata", SETUP_TAG), SETUP_TAG);
    effects->SetProp(packNumber, definitions.c_str());
    effects->drawer.PrepareDrawing();
    const dbtl::rcptr<L3D_EFFECT_DATA> loaded = effects->LoadData(renderer->systemName, packNumber, data.c_str());
    // If the effect data fails to load, its sound groups are never loaded.
    if (!loaded)
        return;
    // The stage's sound groups with no player's, copied into the DArray that SetSeGroups takes.
    const std::vector<char16_t> list = seGroupList(stageDirectory_, nullptr, false);
    std::vector<LSeGroupHandle> groups;
    loadSeGroupList(owner, list.data(), groups);
    dbtl::DArray<LSeGroupHandle> array;
    array.count = static_cast<uint32_t>(groups.size());
    array.items.Alloc(array.count);
    for (uint32_t i = 0; i < array.count; ++i)
        array.items[i] = groups[i];
    effects->SetSeGroups(loaded.Get(), array);
    if (LSeManager* sounds = seManagerOf(owner))
        sounds->UnloadGroups(groups.data(), static_cast<uint32_t>(groups.size()));
}

// Called by startSystem before a rebuild and by the destructor. Each member it frees is reset to
// empty, so a rebuild starts from nothing.
void Engine::releaseSystem()
{
    delete systemScript_;
    systemScript_ = nullptr;
    // The sound manager is looked up only while a system is set.
    if (LSeManager* sounds = system() ? seManagerOf(*system()) : nullptr)
        sounds->UnloadGroup(common_.systemSeGroup);
    common_.systemSeGroup = {};
    if (systemSprites_) {
        systemSprites_->destroy();
        systemSprites_.reset();
    }
    common_.systemParameters.clear();
}

void Engine::startSystem()
{
    scoretips_.resize(0);
    releaseSystem();
    drawTypeNormal_ = false;
    playerDefines_.clear();
    System& owner = *system();
    // The sprites and the systemCommon group are ready before the script loads, because its
    // natives act on them through common_.
    systemSprites_ = std::make_unique<SpriteManager>();
    systemSprites_->create(&owner);
    common_.seManager = seManagerOf(owner);
    common_.systemSeGroup = loadSeGroup(owner, u"systemCommon", seDirectory_);
    systemScript_ = new ScriptVM(*manager());
    registerSystemFunctions(*systemScript_, *this);
    // The system script's actor is the battle itself, which its natives
    // reach through battleOf.
    systemScript_->loadRequiredFromDirectory(u"main", systemDirectory_, scriptOwner(), scriptOwner());
}

std::unique_ptr<Controller> Engine::makeController(size_t index)
{
    // Replay takes precedence over devices and brains; every replay controller shares the one
    // file.
    if (replayIn_)
        return std::make_unique<ControllerReplay>(replayIn_);
    // Input history is kept only while a replay is being written.
    const HistoryKind history = replayOut_ ? HistoryKind::Digital : HistoryKind::None;
    const EngineSetup::Controller& wanted = settings_.controllers[index];
    // A negative slot means no device. A slot with no tracker falls through to a brain or to no
    // controller.
    if (wanted.deviceSlot >= 0) {
        if (KOVRA_INPUT* tracker = system()->tracker(static_cast<uint32_t>(wanted.deviceSlot)))
            return std::make_unique<ControllerInput>(history, *tracker);
    }
    if (brainDirectories_[index])
        return std::make_unique<ControllerBrain>(history, *this, brainDirectories_[index], wanted.brainLevel,
                                                 static_cast<int32_t>(index));
    return std::make_unique<ControllerNone>(history);
}

void Engine::startBrains()
{
    for (const std::unique_ptr<Player>& player : players_)
        if (player && player->controller()->getType() == ControllerType::Brain)
            static_cast<ControllerBrain*>(player->controller())->start();
}

void Engine::createPlayers()
{
    for (size_t i = 0; i < PLAYER_COUNT; ++i) {
        // Stops at the first missing directory, so player 1 is never created without player 0.
        if (!playerDirectories_[i])
            break;
        std::unique_ptr<Controller> controller = makeController(i);
        players_[i] = std::make_unique<Player>();
        players_[i]->init(*this, static_cast<int32_t>(i), playerDirectories_[i], std::move(controller),
                          stage_.startAngle[i], stage_.startPosition[i]);
    }
}

void Engine::createViews()
{
    // Views are filled in player order. Example: only player 1 drawn gives viewPlayers_ {1, 2} and
    // viewCount_ 1.
    viewPlayers_ = {NO_PLAYER, NO_PLAYER};
    size_t views = 0;
    for (size_t i = 0; i < PLAYER_COUNT; ++i)
        if (players_[i] && settings_.drawTargets[i])
            viewPlayers_[views++] = static_cast<int32_t>(i);
    viewCount_ = static_cast<int32_t>(views);
}

void Engine::createGuides()
{
    // The system guide has no player and always exists; each drawn view gets one guide for its
    // player.
    systemGuide_ = std::make_unique<Guide>(*this, NO_PLAYER);
    systemGuide_->setup();
    for (size_t view = 0; view < static_cast<size_t>(viewCount_); ++view) {
        viewGuides_[view] = std::make_unique<Guide>(*this, viewPlayers_[view]);
        viewGuides_[view]->setup();
    }
}

// Only recorded here; update starts it on a later frame if tasks are enabled and no quiescence is
// running. A second request before then replaces the first.
void Engine::requestQuiescence(int32_t playerIndex, int32_t frames)
{
    pendingOwner_ = playerIndex;
    pendingFrames_ = frames;
}

void Engine::update()
{
    // The system script runs on every frame, including while tasks are off or during quiescence.
    if (systemScript_)
        systemScript_->work();
    // With tasks off, nothing moves; only controllers refresh.
    if (!isTaskEnable()) {
        for (std::unique_ptr<Player>& player : players_)
            if (player)
                player->controller()->refresh();
    } else if (quiescenceOwner_ != NO_PLAYER) {
        stepQuiescence();
    } else if (pendingOwner_ != NO_PLAYER && pendingFrames_ > 0) {
        // Example: requestQuiescence(0, 3) holds effects for 3 frames. Player 0 then steps alone
        // on this frame and the next two, and quiescenceOwner_ returns to NO_PLAYER when the count
        // reaches 0.
        quiescenceOwner_ = pendingOwner_;
        quiescenceFrames_ = pendingFrames_;
        if (L3DEffectManager* effects = effectManagerOf(*system()))
            effects->HoldAll(static_cast<uint32_t>(quiescenceFrames_));
        stepQuiescence();
    } else {
        // A request with no frames is dropped here.
        pendingOwner_ = NO_PLAYER;
        pendingFrames_ = 0;
        normalStep();
    }
}

void Engine::normalStep()
{
    stage_.step();
    for (std::unique_ptr<Player>& player : players_)
        if (player)
            player->update();
    // Clamped again after separation, because pushing the players apart can carry one outside the
    // move box.
    clampPlayers();
    separatePlayers();
    clampPlayers();
    for (std::unique_ptr<Player>& player : players_)
        if (player)
            player->postUpdate();
    // Each ordered pair is tested, so both players can land an attack in the same frame. An attack
    // needs a pendingAttack and attack spheres of nonzero radius.
    for (size_t a = 0; a < PLAYER_COUNT; ++a) {
        Player* attacker = players_[a].get();
        if (!attacker)
            continue;
        for (size_t v = 0; v < PLAYER_COUNT; ++v) {
            Player* victim = players_[v].get();
            if (v == a || !victim || attacker->combat.pendingAttack == 0 || attacker->combat.attackSpheres.radius == 0)
                continue;
            testAttack(attacker->combat, attacker->position, victim->combat, victim->position, victim->rotationAngle);
        }
    }
    stepBullets();
    updateCameras();
    updateGuides();
    scoretips_.update();
}

void Engine::stepQuiescence()
{
    // Only the owner moves. The stage, bullets and the other player stand still, although
    // clampPlayers still clamps both.
    Player* owner = player(static_cast<size_t>(quiescenceOwner_));
    if (owner)
        owner->update();
    clampPlayers();
    if (owner)
        owner->postUpdate();
    updateCameras();
    updateGuides();
    if (--quiescenceFrames_ <= 0) {
        quiescenceOwner_ = NO_PLAYER;
        quiescenceFrames_ = 0;
    }
    // Any request made during quiescence is discarded rather than queued.
    pendingOwner_ = NO_PLAYER;
    pendingFrames_ = 0;
}

void Engine::updateGuides()
{
    // View guides run before the system guide.
    for (std::unique_ptr<Guide>& guide : viewGuides_)
        if (guide && guide->script())
            guide->script()->work();
    if (systemGuide_ && systemGuide_->script())
        systemGuide_->script()->work();
}

void Engine::clampPlayers()
{
    for (std::unique_ptr<Player>& player : players_)
        if (player)
            player->motion.move = clampMoveToBox(player->motion.move, player->body, stage_.moveBox);
}

void Engine::separatePlayers()
{
    Player* p0 = players_[0].get();
    Player* p1 = players_[1].get();
    if (!p0 || !p1)
        return;
    // Players separate only when their bodies overlap in height at the ends of their moves. The
    // test is strict, so bodies that merely touch pass through.
    const int64_t end0 = int64_t{p0->position.y} + p0->motion.move.y;
    const int64_t end1 = int64_t{p1->position.y} + p1->motion.move.y;
    const int64_t top0 = end0 + p0->body.top;
    const int64_t bottom0 = end0 + p0->body.bottom;
    const int64_t top1 = end1 + p1->body.top;
    const int64_t bottom1 = end1 + p1->body.bottom;
    if (!(top0 > bottom1 && top1 > bottom0))
        return;
    const PlayerSweep sweep0{{p0->position.x, p0->position.z}, groundEnd(*p0), p0->body.radius};
    const PlayerSweep sweep1{{p1->position.x, p1->position.z}, groundEnd(*p1), p1->body.radius};
    GroundPoint placed0{};
    GroundPoint placed1{};
    // collidePlayers returns the contact points; each player then ends at its point plus half of
    // what was left of the other's move.
    if (!collidePlayers(sweep0, sweep1, placed0, placed1))
        return;
    moveToContact(*p0, placed0, sweep1.end, placed1);
    moveToContact(*p1, placed1, sweep0.end, placed0);
}

void Engine::finishRun()
{
    // The controllers' history is written out before the run is reported finished.
    if (replayOut_)
        replayOut_->finish(controllers());
    runFinished();
}

void Engine::abandonRun() noexcept
{
    // Now rather than with the battle: a process that ends at once (the
    // display lost) never destroys it, and a temporary name of the replay
    // would stay on disk until the next save of that name swept it.
    replayOut_.reset();
    // With no snapshot there is nothing to restore; the reset makes a second call a no-op.
    if (!foundParameters_)
        return;
    System& owner = *system();
    owner.integerParameters() = std::move(foundParameters_->integers);
    owner.stringParameters() = std::move(foundParameters_->strings);
    foundParameters_.reset();
}

Battle& battleOf(HSQUIRRELVM vm)
{
    // Valid only for machines loaded with scriptOwner() as their owner, which is the engine.
    return static_cast<Engine&>(*static_cast<::Engine*>(scriptContext(vm).owner));
}

void registerBattleEngine()
{
    // The maker that the game calls with a setup to create the battle engine.
    registerEngineMaker([](System& owner, const EngineSetup& setup) -> ::Engine* {
        // A setup that init refuses (a replay name it cannot take) ends the
        // game; the engine it made goes with the error.
        auto engine = std::make_unique<Engine>();
        engine->init(owner, setup);
        return engine.release();
    });
}

} // namespace ab
