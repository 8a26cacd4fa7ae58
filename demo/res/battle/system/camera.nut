// The camera of a drawn view: behind its player on the line from the
// opponent, a little above, looking at the point between the two, so both
// stay in sight. It only reads the battle.
sysRun("rules");

BACK_DISTANCE <- 4.0;
EYE_HEIGHT <- 2.2;
TARGET_HEIGHT <- 1.0;
// Closer than this (on the ground plane) the opponent gives no direction;
// the player's own facing does.
NEAR <- 0.001;
// The eye stays inside the walls (the stage is 16 units square), so a
// player backed against a wall is still seen from inside the arena.
EYE_LIMIT <- 7.6;

function inside(value) {
    if (value < -EYE_LIMIT)
        return -EYE_LIMIT;
    return value > EYE_LIMIT ? EYE_LIMIT : value;
}

function init() {
    cameraSetPerspective(50, 4.0 / 3.0, 0.1, 100);
    place();
}

function place() {
    local self = cameraGetPlayerId();
    local me = playerGetPos(self);
    local other = playerGetPos(1 - self);
    local away = me - other;
    away.y = 0;
    if (away.lengthXZ() < NEAR) {
        local rot = playerGetRot(self);
        away = Vec3(-mathSin(rot), 0, -mathCos(rot));
    }
    away = away.normalize();
    local eye = me + away * BACK_DISTANCE;
    eye.x = inside(eye.x);
    eye.z = inside(eye.z);
    eye.y = me.y + EYE_HEIGHT;
    local target = (me + other) * 0.5;
    target.y = (me.y + other.y) * 0.5 + TARGET_HEIGHT;
    cameraSetView(eye, target, Vec3(0, 1, 0));
}

function work() {
    while (true) {
        place();
        suspend();
    }
}
