#pragma once

#include <string>

// Files written beside their target under a temporary name of their own and
// then put in its place (the saves: ini, parameter file, replays). A
// temporary is always made new: its name is the process's own
// ("<target>.<pid>-<n>.tmp"), it is created exclusively, so it is never
// opened through a link or over a pipe, a device or a file of anyone's,
// and a name that is taken is passed over for the next. Paths are
// operating-system paths; nothing here removes or renames a file the
// caller did not make.

// How many names one temporary tries before giving up: only names left by
// earlier copies with the same process number, or put there on purpose,
// are ever taken.
inline constexpr int KOV_TEMP_FILE_ATTEMPTS = 64;

// The name the attempt-th try gives a temporary beside `target`.
std::string kovTempFileName(const std::string& target, int attempt);

// A new empty file beside `target`, open for writing; its descriptor (-1 when
// none could be made) and, in `name`, its name.
int kovTempFileCreate(const std::string& target, std::string& name);

// Gives the file open as `fd` that has no name yet (O_TMPFILE) a temporary
// name beside `target`, chosen the same way; false when it cannot.
bool kovTempFileLink(int fd, const std::string& target, std::string& name);

// Whether the disk holds something at `target` that a file must not take the
// place of: anything but a regular file, links followed (a folder, a pipe, a
// socket, a device).
bool kovTempFileTargetRefused(const std::string& target);

// Renames the temporary `name`, open as `fd`, to `target`, which must be
// absent or a regular file (a link in its place is replaced, not
// followed). False, with the temporary left where it is, when the target
// is refused, the name no longer holds the file, or the rename fails.
bool kovTempFilePlace(int fd, const std::string& name, const std::string& target);

// Removes the temporary `name`, if it still holds the file open as `fd`.
void kovTempFileDiscard(int fd, const std::string& name);
