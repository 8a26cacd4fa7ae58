// An input customisation: pad 0's third input drives player 1's fourth, and
// the keyboard's first drives player 0's first at half strength.
frames <- 0;

function init() {
    frames = 0;
}

function work() {
    while (true) {
        frames += 1;
        local pad = inputGetDevicePad(0);
        if (pad >= 0)
            inputSetButtonState(1, 3, inputGetDeviceButtonState(pad, 2));
        inputSetButtonState(0, 0, inputGetDeviceButtonState(inputGetDeviceKeyboard(), 0) * 0.5);
        suspend();
    }
}
