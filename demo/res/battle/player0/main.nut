// Player 0's fighter: the red swordsman, whose spread shot scatters needles
// at random over a fan.
character <- {spread = "random"};
sysRun("../system/fighter");
