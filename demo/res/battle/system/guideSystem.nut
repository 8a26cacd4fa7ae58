// The battle's own head-up display: both players' life bars along the top
// with their gauges below, the time left between them, the opening and
// closing calls, and in a battle from the title the frame rate. It only
// reads the battle. Automated runs show nothing that depends on the clock.
sysRun("rules");
sysRun("hud");

LEVEL_FRAME <- 0;
LEVEL_FILL <- 1;
LEVEL_TEXT <- 2;
LEVELS <- 3;

// The life bars: 260 x 18 at the top corners; the gauges 200 x 8 below.
LIFE_Y <- 16;
LIFE_WIDTH <- 260;
LIFE_HEIGHT <- 18;
LIFE_X <- [20, 360];
GAUGE_Y <- 38;
GAUGE_WIDTH <- 200;
GAUGE_HEIGHT <- 8;
GAUGE_X <- [20, 420];
GAUGE_COLOUR <- [1.0, 0.85, 0.2];
TIMER_X <- 302;
TIMER_Y <- 12;
FPS_X <- 580;
FPS_Y <- 452;

lives <- [];
gauges <- [];
timer <- null;
fps <- null;
calls <- {};
shownCall <- null;

function init() {
    local renderer = spriteCreateRenderer(LEVELS, SCREEN_WIDTH, SCREEN_HEIGHT);
    local frame = spriteCreateSystemImage("frame");
    local fill = spriteCreateSystemImage("gauge");
    for (local player = 0; player < 2; player++) {
        lives.append(Gauge(renderer, frame, fill, LIFE_X[player], LIFE_Y, LIFE_WIDTH, LIFE_HEIGHT,
            PLAYER_COLOURS[player], LEVEL_FRAME));
        gauges.append(Gauge(renderer, frame, fill, GAUGE_X[player], GAUGE_Y, GAUGE_WIDTH, GAUGE_HEIGHT,
            GAUGE_COLOUR, LEVEL_FRAME));
    }
    local font = spriteCreateFont(24);
    timer = Digits(renderer, font, TIMER_X, TIMER_Y, 2, 18, 32, LEVEL_TEXT);
    if (systemGetParameterValue(SP_MODE) == 0)
        fps = Digits(renderer, spriteCreateFont(14), FPS_X, FPS_Y, 3, 10, 16, LEVEL_TEXT);
    local big = spriteCreateFont(48);
    foreach (entry in [[PHASE_READY, "READY"], [PHASE_KNOCKOUT, "K.O."], [PHASE_TIMEUP, "TIME"]]) {
        local phase = entry[0];
        local call = textRect(renderer, big, entry[1], 0, 200, LEVEL_TEXT, 256, 64);
        spriteSetRectDrawX(call.rect, (SCREEN_WIDTH - call.width) / 2);
        spriteSetRectColor(call.rect, 1.0, 0.95, 0.7);
        spriteSetRectEnable(call.rect, false);
        calls[phase] <- call.rect;
    }
    show();
}

function showCall(phase) {
    local rect = phase in calls ? calls[phase] : null;
    if (rect == shownCall)
        return;
    if (shownCall != null)
        spriteSetRectEnable(shownCall, false);
    if (rect != null)
        spriteSetRectEnable(rect, true);
    shownCall = rect;
}

function show() {
    for (local player = 0; player < 2; player++) {
        lives[player].show(playerGetParameterRate(player, PP_LIFE));
        gauges[player].show(playerGetParameterRate(player, PP_GAUGE));
    }
    local left = systemGetParameterValue(SP_LIMIT) - systemGetParameterValue(SP_FRAME);
    timer.show(left > 0 ? (left + 59) / 60 : 0);
    showCall(systemGetParameterValue(SP_PHASE));
    if (fps != null)
        fps.show(systemGetCurrentFps());
}

function work() {
    while (true) {
        show();
        suspend();
    }
}
