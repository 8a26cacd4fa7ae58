/*
 * Keeps the scoretip kinds and, for each kind, one token pool per player. define loads a kind's
 * models. spawn takes the next free token of a pool. update steps the active tokens through the
 * token motion and, when one is collected, applies the kind's notify list to that player. draw
 * renders the active tokens. A pool's active tokens always fill its first `active` slots, and
 * collecting one swaps the last active token into the freed slot, so their order changes. A token
 * that leaves the field releases its key in the renderer's effect manager.
 */
#include "battle/scoretip/ab_scoretip_manager.h"

#include "battle/actor/ab_player.h"
#include "battle/core/ab_battle.h"

#include "game/engine/engine_random.h"
#include "game/resource/resource_path.h"
#include "game/system/system.h"

#include "model/effect/l3d_effect_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>
#include <utility>

namespace ab {

namespace {

constexpr const char* DEFINE_TAG = "ab::ScoretipManager::define";
constexpr const char* NORMAL_ANIMATION = "normal";

void playNormal(Da3dObject& model)
{
    L3DObjectInstance& instance = *model.instance;
    instance.SetAnim(instance.CreateAnim(NORMAL_ANIMATION), true);
}

// The model loaded once for pool 0's first token, every other token with an
// instance of its own.
void makeTokens(std::array<std::vector<ScoretipToken>, 2>& pools, size_t count, const std::u16string& path,
                System& system)
{
    // Needs count > 0, because pools[0][0] is read next; define calls this only then. Only that
    // first token's model is loaded from the file, and every other token copies it.
    for (std::vector<ScoretipToken>& pool : pools)
        pool.resize(count);
    Da3dObject& first = pools[0][0].model;
    first.load(path.c_str(), system);
    playNormal(first);
    for (std::vector<ScoretipToken>& pool : pools) {
        for (ScoretipToken& token : pool) {
            // The first token is the copy source, so it is recognised by address and skipped.
            if (&token.model == &first)
                continue;
            token.model.copyFrom(first);
            playNormal(token.model);
        }
    }
}

// The instance follows the token: its previous place and the difference
// are kept for what follows it.
void placeModel(ScoretipToken& token)
{
    L3DObjectInstance* instance = token.model.instance.Get();
    if (!instance)
        return;
    L3D_PLACEMENT& placement = instance->placement;
    placement.previousPosition = placement.position;
    placement.position = token.position;
    // The delta is this frame's move: from previous (1, 0, 0) to (3, 0, 0) it is (2, 0, 0).
    placement.delta = {token.position.x - placement.previousPosition.x,
                       token.position.y - placement.previousPosition.y,
                       token.position.z - placement.previousPosition.z};
    instance->ForwardAnimFrame();
}

void applyNotify(const PairList& notify, ParameterTable& parameters)
{
    // Pairs whose index names no parameter are skipped. The delta is added in 64 bits, and store
    // then clamps and saturates.
    notify.forEach([&parameters](const Pair& pair) {
        if (!parameters.contains(pair.first))
            return;
        ParameterRecord& record = parameters[static_cast<size_t>(pair.first)];
        record.store(int64_t{record.value} + pair.second);
    });
}

LVec3 worldOf(const Vec3i& units)
{
    return {fixedToFloat(units.x), fixedToFloat(units.y), fixedToFloat(units.z)};
}

} // namespace

bool ScoretipManager::resize(int32_t count)
{
    if (count > MAX_KINDS)
        return false;
    // The old tokens release their effects while the kinds still exist, and only then are the
    // kinds replaced.
    clear();
    kinds_.clear();
    kinds_.resize(static_cast<size_t>(std::max(count, 0)));
    return true;
}

bool ScoretipManager::define(size_t index, const ScoretipDefineArgs& args)
{
    if (index >= kinds_.size() || args.count > MAX_POOL)
        return false;
    ScoretipKind& kind = kinds_[index];
    // The old tokens end and the kind is emptied before anything loads. The new state is built in
    // `filled` and moved in only at the end, so anything that stops the load leaves the kind
    // empty.
    clearKind(kind);
    kind = ScoretipKind{};
    const int32_t count = std::max(args.count, 0);
    ScoretipKind filled;
    filled.count = count;
    if (args.notifyPlayers)
        filled.notify = *args.notifyPlayers;
    // yMax - yMin becomes the rise span: yMin 1 and yMax 3 give riseMin 1 and riseSpan 2.
    filled.motion = {args.step0Span, args.step0Speed, args.yMin, args.yMax - args.yMin, args.step1Span,
                     args.step2Speed};
    if (count > 0) {
        // The path is resolved and models are loaded only when there are tokens to make.
        const std::u16string path = resourceResolve(battle_.systemDirectory(), args.geometryName, DEFINE_TAG);
        makeTokens(filled.pools, static_cast<size_t>(count), path, *battle_.system());
    }
    kind = std::move(filled);
    return true;
}

void ScoretipManager::spawn(int32_t kindIndex, int32_t player, const Vec3i& position)
{
    if (kindIndex < 0 || static_cast<size_t>(kindIndex) >= kinds_.size() || player < 0 ||
        static_cast<size_t>(player) >= Battle::PLAYER_COUNT)
        return;
    ScoretipKind& kind = kinds_[static_cast<size_t>(kindIndex)];
    const size_t pool = static_cast<size_t>(player);
    // A full pool drops the spawn silently.
    if (kind.active[pool] >= kind.count)
        return;
    // The active tokens fill the first slots, so slot `active` is the next free one.
    ScoretipToken& token = kind.pools[pool][static_cast<size_t>(kind.active[pool])];
    ++kind.active[pool];
    // The token may be reused, so its animation restarts from the beginning.
    if (L3DObjectInstance* instance = token.model.instance.Get())
        instance->ResetAnimFrame();
    token.position = worldOf(position);
    KOVRA_RAND* random = battle_.random();
    // Each spawn advances the battle's generator by three values, drawn in the order that feeds x,
    // rise and z.
    const float r1 = engineRandomValue(random);
    const float r2 = engineRandomValue(random);
    const float r3 = engineRandomValue(random);
    token.velocity = scatterVelocity(kind.motion, r1, r2, r3);
    token.phase = ScoretipPhase::scatter;
    token.counter = 0;
}

void ScoretipManager::spawnErased(const PairList& erase, int32_t player, const Vec3i& position)
{
    erase.forEach([&](const Pair& pair) {
        if (pair.first < 0 || static_cast<size_t>(pair.first) >= kinds_.size())
            return;
        const ScoretipKind& kind = kinds_[static_cast<size_t>(pair.first)];
        // A pool fills up long before a large count runs out.
        const int32_t room = player >= 0 && static_cast<size_t>(player) < Battle::PLAYER_COUNT
                                 ? kind.count - kind.active[static_cast<size_t>(player)]
                                 : 0;
        // The count is capped by the pool's free room. With count 100 and 3 active, a pair asking
        // for 10000 spawns 97. A negative count, or a player outside the table, spawns none.
        for (int32_t n = std::min(pair.second, room); n > 0; --n)
            spawn(pair.first, player, position);
    });
}

void ScoretipManager::update()
{
    for (ScoretipKind& kind : kinds_)
        for (size_t pool = 0; pool < Battle::PLAYER_COUNT; ++pool)
            updatePool(kind, pool);
}

void ScoretipManager::updatePool(ScoretipKind& kind, size_t pool)
{
    Player* player = battle_.player(pool);
    // Without a player the pool is neither moved nor collected.
    if (!player)
        return;
    const LVec3 target = worldOf(player->damageTarget);
    std::vector<ScoretipToken>& tokens = kind.pools[pool];
    size_t i = 0;
    // The bound is read again on each pass because a collection lowers `active`.
    while (i < static_cast<size_t>(kind.active[pool])) {
        ScoretipToken& token = tokens[i];
        if (!stepScoretip(token, kind.motion, target)) {
            placeModel(token);
            ++i;
            continue;
        }
        // On a collection, i does not advance. The last active token is swapped into slot i and is
        // stepped on the next pass, in this same frame.
        releaseEffects(token);
        applyNotify(kind.notify, player->combat.parameters);
        const size_t last = static_cast<size_t>(kind.active[pool]) - 1;
        if (i != last)
            std::swap(token, tokens[last]);
        // The collected token stays allocated past the active count, where a later spawn reuses
        // it.
        --kind.active[pool];
    }
}

void ScoretipManager::clear()
{
    for (ScoretipKind& kind : kinds_)
        clearKind(kind);
}

void ScoretipManager::clearKind(ScoretipKind& kind) const
{
    for (size_t pool = 0; pool < Battle::PLAYER_COUNT; ++pool) {
        for (int32_t i = 0; i < kind.active[pool]; ++i)
            releaseEffects(kind.pools[pool][static_cast<size_t>(i)]);
        // Only the count is reset; the tokens and their models stay in the pool for reuse.
        kind.active[pool] = 0;
    }
}

void ScoretipManager::releaseEffects(const ScoretipToken& token) const
{
    const L3DObjectInstance* instance = token.model.instance.Get();
    const dbtl::rcptr<L3DRenderer>& renderer = battle_.system()->renderer();
    // Without an instance or a renderer there is no key to release.
    if (!instance || !renderer)
        return;
    if (L3DEffectManager* effects = l3dGetEffectManager(*renderer))
        effects->ReleaseKey(instance);
}

void ScoretipManager::draw(L3DRenderer& renderer, const LVec3& lightDirection, const Color& light,
                           const Color& ambient) const
{
    renderer.SetLightDirection(lightDirection);
    // The renderer takes colours as float arrays, so each colour is copied into one.
    const float lightColor[4] = {light.r, light.g, light.b, light.a};
    const float ambientColor[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    for (const ScoretipKind& kind : kinds_)
        for (size_t pool = 0; pool < Battle::PLAYER_COUNT; ++pool)
            for (int32_t i = 0; i < kind.active[pool]; ++i)
                if (L3DObjectInstance* instance = kind.pools[pool][static_cast<size_t>(i)].model.instance.Get())
                    renderer.DrawObjectInstance(lightColor, ambientColor, *instance);
}

} // namespace ab
