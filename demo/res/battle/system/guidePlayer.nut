// The guide of one view: a marker over the opponent's head, tinted in the
// opponent's colour, where the view's camera shows it. It only reads the
// battle.
sysRun("rules");
sysRun("hud");

MARKER_SIZE <- 16;
// Above the damage target point (the middle of the body).
MARKER_RISE <- 1.3;

marker <- null;

function init() {
    local renderer = spriteCreateRenderer(1, SCREEN_WIDTH, SCREEN_HEIGHT);
    marker = spriteCreateRect(renderer, spriteCreateSystemImage("marker"),
        {level = 0, drawWidth = MARKER_SIZE, drawHeight = MARKER_SIZE, blend = BLEND_ADD});
    local colour = PLAYER_COLOURS[1 - guideGetTarget()];
    spriteSetRectColor(marker, colour[0], colour[1], colour[2]);
    place();
}

// The opponent's head through this view's camera; hidden when the point is
// behind the camera or off the screen.
function place() {
    local view = guideGetTarget();
    local head = playerGetDamageTarget(1 - view);
    head.y = head.y + MARKER_RISE;
    local screen = guideGetScreenPos(view, head);
    local shown = screen.z > 0.0 && screen.z < 1.0 && screen.x > -1.0 && screen.x < 1.0
        && screen.y > -1.0 && screen.y < 1.0;
    spriteSetRectEnable(marker, shown);
    if (!shown)
        return;
    local x = (screen.x + 1.0) * 0.5 * SCREEN_WIDTH - MARKER_SIZE / 2;
    local y = (1.0 - screen.y) * 0.5 * SCREEN_HEIGHT - MARKER_SIZE;
    spriteSetRectDrawPos(marker, x.tointeger(), y.tointeger());
}

function work() {
    while (true) {
        place();
        suspend();
    }
}
