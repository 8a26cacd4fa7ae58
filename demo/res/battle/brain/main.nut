// The demo's AI brain. It looks at the battle and presses its controller's
// inputs as a player would; its level decides how well:
//   0 walks up to the opponent and strikes now and then;
//   1 keeps its distance, fires orbs and spreads, and steps aside from an
//     enemy bullet that comes close;
//   2 also strikes when the opponent is near, jumps over bullets it cannot
//     step away from, and fires its special move when its gauge is full.
// A brain only reads the battle. Its choices come from its own small
// generator seeded with the player index, never from the battle's, which
// the replayed battle must see unchanged.
sysRun("../system/rules");

// Distances on the ground, in world units.
STRIKE_REACH <- 1.2;
KEEP_NEAR <- 3.5;
KEEP_FAR <- 6.5;
DODGE_REACH <- 3.5;
// How close to the move box's side the brain stops backing away.
WALL_MARGIN <- 1.0;

// Frames between shots at levels 1 and 2.
ORB_EVERY <- [0, 70, 45];
SPREAD_EVERY <- [0, 110, 80];
// Frames a brain keeps a chosen side step.
DODGE_FRAMES <- 12;
// Frames between strikes of a level-0 brain.
SLOW_STRIKE <- 50;

level <- 0;
me <- 0;
other <- 1;
seed <- 1;
pressed <- [];
pressing <- [];
box <- null;

function init() {
    level = brainGetLevel();
    if (level < 0)
        level = 0;
    if (level > 2)
        level = 2;
    me = brainGetPlayerId();
    other = 1 - me;
    seed = 17 + 31 * me;
    box = stageGetCollMove();
    for (local i = 0; i < 16; i++) {
        pressed.append(false);
        pressing.append(false);
    }
}

// 0 to n - 1; the generator stays below 2^17, so no product overflows.
function random(n) {
    seed = (seed * 75 + 74) % 65537;
    return seed % n;
}

// Holds an input for this frame.
function hold(input) {
    ctrlSetValue(input, 1.0);
    pressing[input] = true;
}

// Presses an input that was up in the previous frame, so that the fighter
// sees a new press; an input still down is let go this frame.
function tap(input) {
    if (!pressed[input])
        hold(input);
}

function nearWall(pos) {
    return pos.x < box.minX + WALL_MARGIN || pos.x > box.maxX - WALL_MARGIN
        || pos.z < box.minZ + WALL_MARGIN || pos.z > box.maxZ - WALL_MARGIN;
}

// The nearest enemy bullet that is on its way toward this player and near,
// as {side, low}: the side to step to (an input) and whether it flies low
// enough to jump over. Null when none threatens.
function threat(pos) {
    local report = bulletGetReport(me);
    for (local k = 0; k < report.count; k++) {
        local at = report.data[4 * k];
        local axis = report.data[4 * k + 1];
        local distance = report.data[4 * k + 3];
        if (distance > DODGE_REACH)
            break;
        local toward = pos - at;
        if (toward.x * axis.x + toward.z * axis.z <= 0.0)
            continue;
        // Which side of the bullet's path this player stands on.
        local cross = axis.x * toward.z - axis.z * toward.x;
        return {side = cross > 0.0 ? IN_RIGHT : IN_LEFT, low = at.y < pos.y + 1.0};
    }
    return null;
}

dodging <- 0;
dodgeSide <- IN_LEFT;

function think(frame) {
    local pos = playerGetPos(me);
    local target = playerGetPos(other);
    local distance = (target - pos).lengthXZ();
    local state = playerGetParameterValue(me, PP_STATE);
    if (state != ST_STAND && state != ST_WALK)
        return;

    if (level == 0) {
        if (distance > STRIKE_REACH)
            hold(IN_UP);
        else if (frame % SLOW_STRIKE == 0)
            tap(IN_ATTACK);
        return;
    }

    if (level == 2 && playerGetParameterValue(me, PP_GAUGE) >= GAUGE_MAX) {
        tap(IN_SPECIAL);
        return;
    }
    if (dodging == 0) {
        local danger = threat(pos);
        if (danger != null) {
            if (level == 2 && danger.low && random(3) == 0) {
                tap(IN_JUMP);
                return;
            }
            dodging = DODGE_FRAMES;
            dodgeSide = danger.side;
        }
    }
    if (dodging > 0) {
        dodging--;
        hold(dodgeSide);
        return;
    }
    if (level == 2 && distance < STRIKE_REACH && random(4) == 0) {
        tap(IN_ATTACK);
        return;
    }
    if (frame % ORB_EVERY[level] == 0) {
        tap(IN_SHOT);
        return;
    }
    if (frame % SPREAD_EVERY[level] == SPREAD_EVERY[level] / 2) {
        tap(IN_SPREAD);
        return;
    }
    if (distance > KEEP_FAR)
        hold(IN_UP);
    else if (distance < KEEP_NEAR && !nearWall(pos))
        hold(IN_DOWN);
    // Circles the opponent now and then, one way or the other.
    if ((frame / 60) % 3 == 1)
        hold(random(8) == 0 ? IN_RIGHT : IN_LEFT);
}

function work() {
    local frame = 0;
    while (true) {
        for (local i = 0; i < 16; i++)
            pressing[i] = false;
        if (systemGetParameterValue(SP_PHASE) == PHASE_FIGHT)
            think(frame);
        local swap = pressed;
        pressed = pressing;
        pressing = swap;
        frame++;
        suspend();
    }
}
