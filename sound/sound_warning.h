#pragma once

// A sound file that cannot be played whole is told in the log, tagged as a
// warning and named, and the game goes on without it (or with what is left).
namespace dbtl {

// Logs "[Warn] [<tag>] <what> "<file>"".
void SoundWarning(const char* tag, const char* what, const char* file);

} // namespace dbtl
