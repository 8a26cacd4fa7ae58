// Runs once at start-up, before the log and the settings exist: the game
// keeps its files in its own folder of the user's data directories.
setAppDir("faceoff");
