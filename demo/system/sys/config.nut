// What the launcher offers: the window title, the log header and the one
// input layout with its default keys (DirectInput key codes). The order of
// the buttons is the order of the logical inputs the scripts read: 0 to 3
// the arrows, 4 decide, 5 cancel.
confSetGameTitle("faceoff");
confSetLogHeader("faceoff " + globalGetGameVersion());

// Flags: 2 prefers a direction, 4 may be analog.
local buttons = [
    ["上", 6, 0xC8], ["下", 6, 0xD0], ["左", 6, 0xCB], ["右", 6, 0xCD],
    ["決定", 0, 0x2C], ["キャンセル", 0, 0x2D]
];
confSetInputType(0, "標準");
foreach (button in buttons)
    confAddInputButton(0, button[0], button[1], button[2]);
confSetInputPadCount(4);
