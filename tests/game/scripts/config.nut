// A configuration script: a title longer than the window title holds, two
// input layouts with a gap between them, and the game version read back.
confSetGameTitle("Twenty character tit");
confSetLogHeader("version " + globalGetGameVersion());
confSetInputType(0, "Keyboard");
confSetInputType(2, "Arcade stick");
confAddInputButton(0, "Up", 1, 200);
confAddInputButton(0, "Down", 0, 208);
confAddInputButton(2, "Punch", 1, 30);
confSetInputPadCount(2);
