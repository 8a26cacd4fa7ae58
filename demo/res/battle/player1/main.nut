// Player 1's fighter: the blue figure, whose spread shot bursts needles in
// a fixed pattern of eight directions.
character <- {spread = "pattern"};
sysRun("../system/fighter");
