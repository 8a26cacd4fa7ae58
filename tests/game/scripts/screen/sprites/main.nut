// Sprites made through the screen environment for the tests to use.
renderer <- spriteCreateRenderer(4, 64, 64);
image <- spriteCreateImage("pics/a");
