#pragma once

// The exception of every fatal error of the game and the 3D engine. It carries
// nothing: the message has been reported before it is thrown, and catching it
// ends the run in order.
class LExceptGame {};
