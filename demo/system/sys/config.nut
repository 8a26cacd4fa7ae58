// What the launcher offers: the window title, the log header and the one
// input layout with its default keys (DirectInput key codes). The order of
// the buttons is the order of the logical inputs the scripts read: 0 to 3
// the arrows, 4 decide (the battle's attack), 5 cancel (the battle's shot),
// then the battle's spread shot, jump and special move.
confSetGameTitle("faceoff");
confSetLogHeader("faceoff " + globalGetGameVersion());

// Flags: 2 prefers a direction, 4 may be analog.
local buttons = [
    ["上", 6, 0xC8], ["下", 6, 0xD0], ["左", 6, 0xCB], ["右", 6, 0xCD],
    ["決定", 0, 0x2C], ["キャンセル", 0, 0x2D],
    ["拡散", 0, 0x2E], ["ジャンプ", 0, 0x39], ["必殺", 0, 0x2F]
];
confSetInputType(0, "標準");
foreach (button in buttons)
    confAddInputButton(0, button[0], button[1], button[2]);
confSetInputPadCount(4);
