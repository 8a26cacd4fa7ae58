// The title screen. A background covers the whole screen every frame (the
// frame loop clears only depth), with the title and a menu over a panel:
// "対戦" starts the demo battle, "終了" ends the game. A blinking cursor
// follows controller 0's up and down; decide chooses, cancel goes to "終了".
// The last choice stays in integer parameter 0, where the cursor starts the
// next time.
//
// Automated runs: when integer parameter 16 is not 0 the title starts the
// battle at once and shows no menu: 1 the keyboard against a brain, 2 two
// brains, 3 the replay that string parameter 4 names. Modes 1 and 2 record
// their replay under that name when it is not empty. Integer 17 picks the
// views (bit 0 player 0, bit 1 player 1) and integer 18 the frames between
// captures into the directory of string parameter 5. The battle's scripts
// read the rest (19 the frame limit) and leave their results in 20 to 24.
// A run the parameter file cannot describe (its integers end before 20, a
// replay without a name, an unknown mode) is refused with an error. The
// mode is cleared before anything of the run can fail, so that the next
// start shows the title; the battle finds it in integer parameter 25. The
// results of an earlier run are cleared with it, so that a run that fails
// or is stopped leaves none.

const INTEGER_PARAMETERS = 26;
const STRING_PARAMETERS = 6;
const PARAMETER_CHOICE = 0;
const PARAMETER_MODE = 16;
const PARAMETER_VIEWS = 17;
const PARAMETER_CAPTURE_SPAN = 18;
const PARAMETER_RUN_MODE = 25;
const PARAMETER_RESULTS = 20;
const RESULT_COUNT = 5;
const PARAMETER_REPLAY = 4;
const PARAMETER_CAPTURE_DIRECTORY = 5;
// The integers an automated run reads end before this one.
const AUTOMATION_END = 20;

const MODE_KEYBOARD = 1;
const MODE_BRAINS = 2;
const MODE_REPLAY = 3;

// Logical inputs, in the order of the input layout of "sys/config".
const INPUT_UP = 0;
const INPUT_DOWN = 1;
const INPUT_DECIDE = 4;
const INPUT_CANCEL = 5;

const ITEM_BATTLE = 0;
const ITEM_QUIT = 1;

// The layout, in sprite units of a 640 x 480 screen.
const SCREEN_WIDTH = 640;
const SCREEN_HEIGHT = 480;
const TITLE_Y = 120;
const PANEL_X = 200;
const PANEL_Y = 250;
const PANEL_WIDTH = 240;
const PANEL_HEIGHT = 120;
const MENU_X = 290;
const MENU_Y = 268;
const MENU_STEP = 44;
const CURSOR_X = 262;
const CURSOR_DROP = 8;

// The cursor's alpha falls from 1.0 to 0.4 and rises again once a period.
const BLINK_PERIOD = 40;

const LEVEL_BACKGROUND = 0;
const LEVEL_PANEL = 1;
const LEVEL_TEXT = 2;
const LEVEL_CURSOR = 3;
const LEVELS = 4;

// Blend kind 1 adds the cursor to what is below.
const BLEND_ADD = 1;

const BRAIN = "battle/brain";
// The brain against the keyboard, and the two of a brains' battle.
const BRAIN_LEVEL = 1;
const BRAIN_LEVEL_FIRST = 2;
const BRAIN_LEVEL_SECOND = 1;

// The demo battle; its content fills these directories.
function battleSettings(controllers, views) {
    return {
        system = "battle/system",
        se = "battle/se",
        stage = "battle/stage",
        players = ["battle/player0", "battle/player1"],
        controllers = controllers,
        drawTargets = [(views & 1) != 0, (views & 2) != 0]
    };
}

// The battle an automated run asks for.
function automatedBattle(mode) {
    local views = globalGetIntegerParameterValue(PARAMETER_VIEWS);
    local settings = null;
    local replay = globalGetStringParameterValue(PARAMETER_REPLAY);
    if (mode == MODE_KEYBOARD)
        settings = battleSettings([{device = true}, {brain = BRAIN, brainLevel = BRAIN_LEVEL}], views);
    else if (mode == MODE_BRAINS)
        settings = battleSettings([{brain = BRAIN, brainLevel = BRAIN_LEVEL_FIRST},
            {brain = BRAIN, brainLevel = BRAIN_LEVEL_SECOND}], views);
    else if (mode == MODE_REPLAY) {
        // The replay drives both players.
        settings = battleSettings([], views);
        settings.inputHistoryReplay <- replay;
    }
    if (mode != MODE_REPLAY && replay != "")
        settings.inputHistorySave <- replay;
    settings.drawSave <- globalGetStringParameterValue(PARAMETER_CAPTURE_DIRECTORY);
    settings.drawSaveSpan <- globalGetIntegerParameterValue(PARAMETER_CAPTURE_SPAN);
    return settings;
}

// Why the parameter file cannot describe the automated run of `mode`, or
// null; `integers` is how many integers the file held.
function automationProblem(mode, integers) {
    if (integers < AUTOMATION_END)
        return "the parameter file holds " + integers + " integers, fewer than the " + AUTOMATION_END + " it needs";
    if (mode != MODE_KEYBOARD && mode != MODE_BRAINS && mode != MODE_REPLAY)
        return "unknown mode " + mode;
    if (mode == MODE_REPLAY && globalGetStringParameterValue(PARAMETER_REPLAY) == "")
        return "no replay is named (string parameter " + PARAMETER_REPLAY + ")";
    return null;
}

// A canvas with one line of text on it, drawn at (x, y); returns the rect
// and the text's size.
function textLine(renderer, font, canvasWidth, canvasHeight, text, x, y) {
    local canvas = spriteCreateDynamicImage(canvasWidth, canvasHeight);
    local size = spriteDrawImageText(canvas, font, text);
    local rect = spriteCreateRect(renderer, canvas, {level = LEVEL_TEXT, drawX = x, drawY = y});
    return {rect = rect, width = size.width, height = size.height};
}

// The screen's state, kept in the root table where every function finds it.
automated <- false;
choice <- ITEM_BATTLE;
cursor <- null;
blink <- 0;

function init() {
    local integers = globalGetIntegerParameterCount();
    globalSetIntegerParameterCount(INTEGER_PARAMETERS);
    globalSetStringParameterCount(STRING_PARAMETERS);
    local mode = globalGetIntegerParameterValue(PARAMETER_MODE);
    // Cleared before the run can fail (a refused file here, a missing or
    // broken replay or a capture that cannot be written in the battle): the
    // parameters are saved on the way out, and a failing run must not come
    // back at every start. A battle from the menu finds mode 0.
    globalSetIntegerParameterValue(PARAMETER_MODE, 0);
    globalSetIntegerParameterValue(PARAMETER_RUN_MODE, mode);
    if (mode != 0) {
        // An earlier run's results go too: what a run that fails or is
        // stopped leaves must not read as a battle that ended.
        for (local i = 0; i < RESULT_COUNT; i++)
            globalSetIntegerParameterValue(PARAMETER_RESULTS + i, 0);
        local problem = automationProblem(mode, integers);
        if (problem != null)
            sysError("automated run: " + problem);
        automated = true;
        globalPrepareNextAbEngine(automatedBattle(mode));
        engineRequestExit();
        return;
    }
    choice = globalGetIntegerParameterValue(PARAMETER_CHOICE) == ITEM_QUIT ? ITEM_QUIT : ITEM_BATTLE;

    local renderer = spriteCreateRenderer(LEVELS, SCREEN_WIDTH, SCREEN_HEIGHT);
    spriteCreateRect(renderer, spriteCreateImage("bg"),
        {level = LEVEL_BACKGROUND, drawWidth = SCREEN_WIDTH, drawHeight = SCREEN_HEIGHT});
    local panel = spriteCreateRect(renderer, spriteCreateImage("panel"),
        {level = LEVEL_PANEL, drawX = PANEL_X, drawY = PANEL_Y, drawWidth = PANEL_WIDTH, drawHeight = PANEL_HEIGHT});
    spriteSetRectAlpha(panel, 0.85);

    local title = spriteCreateDynamicImage(256, 64);
    local titleSize = spriteDrawImageText(title, spriteCreateFont(48), "faceoff");
    local titleRect = spriteCreateRect(renderer, title,
        {level = LEVEL_TEXT, drawX = (SCREEN_WIDTH - titleSize.width) / 2, drawY = TITLE_Y});
    spriteSetRectColor(titleRect, 1.0, 0.9, 0.6);

    local menuFont = spriteCreateFont(24);
    foreach (i, text in ["対戦", "終了"])
        textLine(renderer, menuFont, 128, 32, text, MENU_X, MENU_Y + i * MENU_STEP);

    cursor = spriteCreateRect(renderer, spriteCreateImage("cursor"),
        {level = LEVEL_CURSOR, drawX = CURSOR_X, blend = BLEND_ADD});
    placeCursor();
}

function placeCursor() {
    spriteSetRectDrawY(cursor, MENU_Y + choice * MENU_STEP + CURSOR_DROP);
    blink = 0;
}

// The sound of the cursor moving: effect 0 of the screen's "seList" group.
const SE_CURSOR = 0;

function moveCursor(step) {
    choice = (choice + step + 2) % 2;
    placeCursor();
    enginePlaySe(SE_CURSOR);
}

// 1.0 at the start of a period, 0.4 half way.
function cursorAlpha() {
    local half = BLINK_PERIOD / 2;
    local distance = blink < half ? blink : BLINK_PERIOD - blink;
    return 1.0 - 0.6 * distance / half;
}

function decide() {
    globalSetIntegerParameterValue(PARAMETER_CHOICE, choice);
    if (choice == ITEM_BATTLE)
        globalPrepareNextAbEngine(battleSettings([{device = true}, {brain = BRAIN, brainLevel = BRAIN_LEVEL}], 1));
    engineRequestExit();
}

function work() {
    if (automated)
        return;
    while (true) {
        if (ctrlGetEvent(0, INPUT_DECIDE)) {
            decide();
            return;
        }
        if (ctrlGetEvent(0, INPUT_CANCEL) && choice != ITEM_QUIT) {
            choice = ITEM_QUIT;
            placeCursor();
            enginePlaySe(SE_CURSOR);
        } else if (ctrlGetEvent(0, INPUT_UP))
            moveCursor(-1);
        else if (ctrlGetEvent(0, INPUT_DOWN))
            moveCursor(1);
        spriteSetRectAlpha(cursor, cursorAlpha());
        blink = (blink + 1) % BLINK_PERIOD;
        suspend();
    }
}
