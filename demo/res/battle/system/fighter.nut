// The fighter both players share; each player's "main" sets `character`
// and runs this. A fighter always faces the opponent. The arrows walk
// toward, away and around; it jumps, strikes, fires a homing orb and a
// spread of needles, and with a full gauge charges a special move: the
// battle stands still around it while it charges (quiescence), then it
// fires a great orb that wipes out every enemy bullet in its way.
//
// Bullets cancel by level: needles (1) fall to orbs (2); orbs fall to the
// great orb (9), whose budget never runs out. Every cancelled bullet leaves
// scoretips for the player who cancelled it.
//
// The figure's animations play its swing and shot sounds; a hit plays the
// battle's hit sound, a landing the stage's thud.
//
// Each frame the fighter folds its life, gauge, state, position and
// rotation into its checksum in the battle's system parameters.
sysRun("rules");

WALK_FORWARD <- 0.07;
WALK_BACK <- 0.05;
WALK_SIDE <- 0.06;
JUMP_SPEED <- 0.17;
FALL_LIMIT <- -0.4;
GRAVITY <- 0.009;
KNOCK_BACK <- 0.08;
KNOCK_BACK_BRAKE <- 0.008;
LUNGE <- 0.05;

DAMAGE_FRAMES <- 20;
SHOT_FRAMES <- 18;
SPECIAL_FRAMES <- 45;
// The strike moves in during its wind-up and swing.
LUNGE_FROM <- 6;
LUNGE_TO <- 18;

// Where bullets leave, relative to the fighter's feet and facing.
MUZZLE <- Vec3(0, 1.1, 0.6);
// The hit spark and the charging aura of the battle's effect file, and the
// dust under a landing.
EFFECT_SPARK <- 0;
EFFECT_DUST <- 1;
EFFECT_AURA <- 3;
// The landing's thud: a sound cue of the battle's effect file, which plays
// the stage's own landing sound.
EFFECT_THUD <- 4;

id <- 0;
other <- 1;
body <- null;
anims <- {};
state <- ST_STAND;
timer <- 0;
strike <- 0;
orb <- 0;
spread <- 0;
great <- 0;

function defineBullets() {
    local orbType = bulletDefineType({
        geometryName = "orb", count = 3,
        notifyPlayers = [PP_LIFE, -70, PP_GAUGE, 3],
        eraseScoretips = [TIP_KIND, 3],
        victimLevel = 2, victimCost = 3, erosionLevel = 2, erosionCost = 4
    });
    local needleType = bulletDefineType({
        geometryName = "needle", count = 30,
        notifyPlayers = [PP_LIFE, -25, PP_GAUGE, 1],
        eraseScoretips = [TIP_KIND, 1],
        victimLevel = 1, victimCost = 1
    });
    // Carriers fly ahead and release needles; they hit nothing and nothing
    // cancels them.
    local carrierType = bulletDefineType({geometryName = "needle", count = 2});
    local greatType = bulletDefineType({
        geometryName = "orb", count = 1,
        notifyPlayers = [PP_LIFE, -200],
        eraseScoretips = [TIP_KIND, 6],
        victimLevel = 9, victimCost = 0, erosionLevel = 9, erosionCost = 0x7FFFFFFF
    });

    // The orb speeds up and steers toward its target until it passes it.
    orb = bulletDefineMotion({
        type = orbType, timeout = 150,
        events = [
            {frame = 0, move = "0.06 0.2 0.004", lockon = "3 3 0 xz"}
        ]
    });
    local needle = bulletDefineMotion({
        type = needleType, timeout = 90,
        events = [{frame = 0, move = "0.16"}]
    });
    local carrier = character.spread == "pattern" ?
        bulletDefineMotion({
            type = carrierType, flags = 3, timeout = 30,
            events = [{frame = 0, move = "0.08 0.02 -0.004", genPat = "8 3 r3", binds = [needle, null, null, 0, null]}]
        }) :
        bulletDefineMotion({
            type = carrierType, flags = 3, timeout = 30,
            events = [{frame = 2, move = "0.1", genRand = "4 6",
                binds = [
                    needle, null, Vec3(0, 1, 0), -25, null,
                    needle, null, null, 0, null,
                    needle, null, Vec3(0, 1, 0), 25, null
                ]}]
        });
    spread = carrier;
    // The great orb turns slowly toward its target and spins as it goes.
    great = bulletDefineMotion({
        type = greatType, timeout = 200,
        events = [
            {frame = 0, move = "0.05 0.12 0.002", lockon = "1 1 0 continue xz", drot = "0 0 1 12"}
        ]
    });
}

function init() {
    id = playerGetId();
    other = 1 - id;
    body = playerLoadGeometry("body");
    foreach (name in ["default", "walk", "attack", "shot", "damage", "down"])
        anims[name] <- playerGetAnimation(body, name);
    playerSetParameterCondition(PP_LIFE, [PP_GUARD], 1);
    strike = playerDefineAttack({notifyPlayers = [PP_LIFE, -90, PP_GAUGE, 5]});
    defineBullets();
    play("default");
}

function play(name) {
    playerSetCurrentAnimation(anims[name]);
}

function become(next, anim) {
    state = next;
    timer = 0;
    play(anim);
    playerSetParameterValue(PP_STATE, next);
}

function grounded() {
    return playerGetPos().y <= 0.0;
}

// Turns toward the opponent; bullets and the strike follow the facing.
function faceOpponent() {
    local away = otherGetDamageTarget(other) - playerGetPos();
    if (away.lengthXZ() < 0.001)
        return;
    local angle = away.getAngleXZ();
    playerSetRot(angle);
    playerSetRotTrack(angle);
}

// The arrows: up toward the opponent, down away, left and right around.
// Looking along +z the screen's right is the world's -x.
function walk() {
    local forward = 0.0;
    local side = 0.0;
    if (ctrlGetStatus(IN_UP))
        forward = WALK_FORWARD;
    else if (ctrlGetStatus(IN_DOWN))
        forward = -WALK_BACK;
    if (ctrlGetStatus(IN_LEFT))
        side = WALK_SIDE;
    else if (ctrlGetStatus(IN_RIGHT))
        side = -WALK_SIDE;
    playerMoveForward(forward);
    playerMoveSide(side);
    return forward != 0.0 || side != 0.0;
}

function fire(motion, target) {
    if (!bulletCanAdd(motion))
        return false;
    local settings = {pos = MUZZLE};
    if (target)
        settings.target <- other;
    return bulletAdd(motion, settings);
}

// Reads the controller in the states that take orders.
function act() {
    if (ctrlGetEvent(IN_SPECIAL) && playerGetParameterValue(PP_GAUGE) >= GAUGE_MAX) {
        playerMoveStop();
        playerSetParameterValue(PP_GAUGE, 0);
        playerSetParameterValue(PP_GUARD, 1);
        systemRequestQuiescenceMode(SPECIAL_FRAMES);
        become(ST_SPECIAL, "shot");
        return;
    }
    if (ctrlGetEvent(IN_ATTACK)) {
        playerMoveStop();
        playerSetAttackDefine(strike);
        become(ST_ATTACK, "attack");
        return;
    }
    if (ctrlGetEvent(IN_SHOT) && fire(orb, true)) {
        playerMoveStop();
        become(ST_SHOT, "shot");
        return;
    }
    if (ctrlGetEvent(IN_SPREAD) && fire(spread, false)) {
        playerMoveStop();
        become(ST_SHOT, "shot");
        return;
    }
    if (ctrlGetEvent(IN_JUMP)) {
        walk();
        playerMoveUpAccel(JUMP_SPEED, FALL_LIMIT, -GRAVITY);
        become(ST_JUMP, "default");
        return;
    }
    local moving = walk();
    if (moving && state != ST_WALK)
        become(ST_WALK, "walk");
    else if (!moving && state != ST_STAND)
        become(ST_STAND, "default");
}

// A new animation ends the effects of the one before, so the effects of a
// change come after it.
function hurt() {
    playerClearAttackDefine();
    playerMoveStop();
    if (playerGetParameterValue(PP_LIFE) == 0) {
        playerSetParameterValue(PP_GUARD, 1);
        become(ST_DOWN, "down");
    } else {
        playerMoveForwardAccel(-KNOCK_BACK, 0.0, KNOCK_BACK_BRAKE);
        become(ST_DAMAGE, "damage");
    }
    playerShowEffect(EFFECT_SPARK, {system = true, pos = Vec3(0, 1.2, 0.3)});
    systemPlaySe(SE_HIT);
}

function land() {
    playerMoveUpStop();
    become(ST_STAND, "default");
    playerShowEffect(EFFECT_DUST, {system = true});
    playerShowEffect(EFFECT_THUD, {system = true});
}

function step(phase) {
    if (state == ST_DOWN)
        return;
    faceOpponent();
    if (playerIsDamageExist() && playerGetParameterValue(PP_GUARD) == 0) {
        hurt();
        return;
    }
    timer++;
    local fighting = phase == PHASE_FIGHT;
    switch (state) {
    case ST_STAND:
    case ST_WALK:
        if (fighting)
            act();
        else if (phase != PHASE_READY && playerGetParameterValue(PP_LIFE) > otherGetParameterValue(other, PP_LIFE)) {
            playerMoveStop();
            become(ST_WIN, "default");
        } else if (state != ST_STAND) {
            playerMoveStop();
            become(ST_STAND, "default");
        }
        break;
    case ST_JUMP:
        if (timer > 1 && grounded())
            land();
        break;
    case ST_ATTACK:
        if (timer == LUNGE_FROM)
            playerMoveForward(LUNGE);
        else if (timer == LUNGE_TO)
            playerMoveStop();
        if (timer >= playerGetAnimationLastFrame(anims["attack"])) {
            playerClearAttackDefine();
            become(ST_STAND, "default");
        }
        break;
    case ST_SHOT:
        if (timer >= SHOT_FRAMES)
            become(ST_STAND, "default");
        break;
    case ST_DAMAGE:
        if (timer >= DAMAGE_FRAMES) {
            playerMoveStop();
            become(ST_STAND, "default");
        }
        break;
    case ST_SPECIAL:
        // The battle waits while the fighter charges; the great orb leaves
        // on the frame the world moves again. The aura starts in the first
        // frame of the wait: effects playing when the wait begins hold
        // still through it.
        if (timer == 1)
            playerShowEffect(EFFECT_AURA, {system = true});
        if (timer >= SPECIAL_FRAMES) {
            fire(great, true);
            playerSetParameterValue(PP_GUARD, 0);
            become(ST_SHOT, "shot");
        }
        break;
    }
}

function foldChecksum() {
    local slot = SP_CHECK0 + id;
    local pos = playerGetPos();
    local sum = systemGetParameterValue(slot);
    foreach (value in [playerGetParameterValue(PP_LIFE), playerGetParameterValue(PP_GAUGE), state,
            (pos.x * 1024).tointeger(), (pos.y * 1024).tointeger(), (pos.z * 1024).tointeger(),
            (playerGetRot() * 16).tointeger()])
        sum = fold(sum, value);
    systemSetParameterValue(slot, sum);
}

function work() {
    while (true) {
        step(systemGetParameterValue(SP_PHASE));
        foldChecksum();
        suspend();
    }
}
