// What the launcher offers: the window title, the log header and the input
// layouts with their default keys (DirectInput key codes).
confSetGameTitle("faceoff");
confSetLogHeader("faceoff " + globalGetGameVersion());

local keyboard = [
    ["Up", 0, 0xC8], ["Down", 0, 0xD0], ["Left", 0, 0xCB], ["Right", 0, 0xCD],
    ["Attack", 1, 0x2C], ["Guard", 1, 0x2D], ["Shoot", 1, 0x2E], ["Jump", 1, 0x1E],
    ["Start", 0, 0x1C], ["Cancel", 0, 0x01]
];
confSetInputType(0, "Keyboard");
foreach (button in keyboard)
    confAddInputButton(0, button[0], button[1], button[2]);

local pad = ["Up", "Down", "Left", "Right", "Attack", "Guard", "Shoot", "Jump", "Start", "Cancel"];
confSetInputType(1, "Pad");
foreach (name in pad)
    confAddInputButton(1, name, 1, 0);
confSetInputPadCount(4);
