// The system actor of the frame tests: the task switch, controller events
// and the end of the battle, frame by frame.
function init() {}

function work() {
    local frame = 0;
    while (true) {
        print("frame " + frame + " task " + systemIsTaskEnable() + " event " + ctrlGetEvent(0, 0) + " "
              + ctrlGetEvent(0, 16) + " " + ctrlGetEvent(1, 0));
        if (frame == 1) {
            systemSetTaskEnable(false);
            print("same frame " + systemIsTaskEnable());
        }
        if (frame == 3)
            systemSetTaskEnable(true);
        if (frame == 4) {
            systemResetFrameController();
            systemClearRuntimeResources();
        }
        if (frame == 6)
            systemRequestExit();
        frame++;
        suspend(0);
    }
}
