#pragma once

#include "battle/core/ab_common_state.h"
#include "battle/rules/ab_parameters.h"

#include "squirrel/squirrel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Engine;
class ScriptVMManager;
class SpriteManager;
class System;
struct KOVRA_RAND;
struct KOVRA_TIMER;

namespace ab {

class BulletManager;
class Camera;
class Player;
class ScoretipManager;
class Stage;

// The player index that stands for no player: no quiescence owner, no view.
inline constexpr int32_t NO_PLAYER = 2;

// What the actors of a battle (players, bullets, the stage, cameras, guides,
// brains, scoretips) and the natives of its machines use of the engine that
// runs them. The battle engine implements it; everything else in battle/
// reaches the engine through this view only, so that a change to how the
// engine runs a frame touches none of them.
class Battle {
public:
    static constexpr size_t PLAYER_COUNT = 2;

    // What every battle machine is loaded with as its owner, which the
    // game's own natives read (ScriptContext::owner): the engine as the
    // game's Engine.
    virtual ::Engine* scriptOwner() = 0;

    // Of the game's Engine base.
    virtual System* system() const = 0;
    virtual ScriptVMManager* manager() const = 0;
    virtual uint32_t seed() const = 0;
    virtual KOVRA_RAND* random() const = 0;
    virtual KOVRA_TIMER* timer() const = 0;
    virtual bool isTaskEnable() const = 0;
    virtual void setTaskEnable(bool enable) = 0;

    // The parts of the battle; see the engine for each.
    virtual Player* player(size_t index) const = 0;
    virtual Stage& stage() = 0;
    virtual BulletManager* bullets() const = 0;
    virtual Camera* camera(size_t playerIndex) const = 0;
    virtual int32_t viewCount() const = 0;
    virtual int32_t viewPlayer(size_t view) const = 0;
    virtual SpriteManager* systemSprites() const = 0;
    virtual ScoretipManager& scoretips() = 0;
    virtual CommonState& common() = 0;
    virtual ParameterTable& systemParameters() = 0;
    virtual std::vector<ParameterDefine>& playerParameterDefines() = 0;

    virtual const SQChar* systemDirectory() const = 0;
    virtual const SQChar* stageDirectory() const = 0;
    virtual const SQChar* playerDirectory(size_t index) const = 0;
    virtual std::vector<char16_t> seGroupList(const SQChar* stage, const SQChar* playerDir, bool withStage) const = 0;

    // The operations of the battle's natives.
    virtual void setDrawTypeNormal(bool normal) = 0;
    virtual void requestQuiescence(int32_t playerIndex, int32_t frames) = 0;
    virtual bool isQuiescenceOwner(int32_t playerIndex) const = 0;
    virtual void removePlayerBullets(int32_t playerIndex) = 0;
    virtual void clearRuntimeResources() = 0;

protected:
    ~Battle() = default;
};

// The battle a machine of the battle runs for (its owner).
Battle& battleOf(HSQUIRRELVM vm);

} // namespace ab
