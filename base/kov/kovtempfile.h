#pragma once

#include "base/kov/kovresult.h"

#include <string>

// Files written beside their target under a temporary name of their own and
// then put in its place (the saves: ini, parameter file, replays). A
// temporary is always made new: its name is the process's own
// ("<target>.<pid>-<n>.tmp", the target's part cut at a character so that
// the whole fits the folder's name limit), it is created exclusively, so it
// is never opened through a link or over a pipe, a device or a file of
// anyone's, and a name that is taken is passed over for the next. <n>
// counts the tries from 0, or, where the file system takes no locks, is a
// random number (see below).
//
// A writer holds an exclusive flock on its temporary from the moment it has
// a name until it is placed or removed: the lock, not the process number
// (which copies in other PID namespaces share), tells a live save's
// temporary from one a kill left behind. Each save first removes such
// leftovers of its target: regular files of ours at a name of that
// target's pattern that no one holds locked. Paths are operating-system
// paths; nothing here removes or renames anything else.
//
// Where the file system takes no locks (a network file system whose lock
// manager does not answer, or one without locks), a save goes on without
// its lock, as saves did before there were locks, and the sweep removes
// nothing there: it cannot tell a live save's temporary from a dead one's,
// so what a kill leaves there stays. Where the sweep met such a leftover,
// or the lock of a file without a name yet fails so, <n> is random instead
// of counted: a program that is always the same pid (in a container) would
// otherwise find its every counted name held by its own leftovers. Those
// names have the same pattern, so a sweep where locks work clears them.
//
// The one temporary name that saves once shared, "<target>.tmp", is never
// swept, on purpose: it may be a file of the user's own or one an older
// version of the program left, and with no process part in its pattern
// nothing tells whose it is.

// How many names one temporary tries before giving up: only names of live
// saves of the same process number, or things put there on purpose, are
// ever taken.
inline constexpr int KOV_TEMP_FILE_ATTEMPTS = 64;

// How the making or naming of a temporary went: made (or named); every name
// it may take was taken (by things it leaves alone, or each new file by a
// sweep); or it failed otherwise.
enum class KovTempFile { Made, NamesTaken, Failed };

// The result a temporary's making or naming that was not Made gives its
// callers: KOV_E_NAMES_TAKEN, or KOV_E_NOT_WRITABLE.
inline KOVRA_RESULT kovTempFileFailure(KovTempFile outcome)
{
    return outcome == KovTempFile::NamesTaken ? KOV_E_NAMES_TAKEN : KOV_E_NOT_WRITABLE;
}

// The name the attempt-th counted try gives a temporary beside `target`.
std::string kovTempFileName(const std::string& target, int attempt);

// Whether the last part of `target` is a name its folder's file system can
// hold (the temporaries are then shortened to fit beside it).
bool kovTempFileNameFits(const std::string& target);

// Removes the temporaries that earlier saves of `target` left (see above).
void kovTempFileSweep(const std::string& target);

// After a sweep, a new empty file beside `target`, open for writing as `fd`
// and locked (unless the file system takes no locks), named `name`. When
// it is not Made, `fd` is -1 and `name` empty; a file made on the way that
// a sweep holds locked is the sweep's to remove, and no other is left.
KovTempFile kovTempFileCreate(const std::string& target, int& fd, std::string& name);

// Locks the file open as `fd` that has no name yet (O_TMPFILE), unless the
// file system takes no locks, and gives it a temporary name beside
// `target`, chosen the same way (Made), `name` empty otherwise.
KovTempFile kovTempFileLink(int fd, const std::string& target, std::string& name);

// How a try at the exclusive lock of a file went: held; taken (another
// holds it); or unsupported, where the file system takes no locks (ENOLCK
// where a network file system's lock manager does not answer, ENOSYS,
// EOPNOTSUPP or EINVAL where there is none): every failure but another's
// lock counts as that.
enum class KovLock { Held, Taken, Unsupported };

// Tries the exclusive flock of the file open as `fd`, without waiting.
KovLock kovLockExclusive(int fd);

// The path through which the file open as `fd` can be linked to a name.
std::string kovTempFileSelf(int fd);

// Whether the file open as `fd` may take the place of `target`: nothing is
// there or a regular file is (links followed), not a folder, a pipe, a
// socket or a device. When it may, the file gets the permissions of the one
// it replaces, or those of a new file (0666 less the umask; 0600 where
// /proc or its "Umask:" line is missing, as nothing then tells the umask).
bool kovTempFileReadyFor(int fd, const std::string& target);

// Renames the temporary `name`, open as `fd`, to `target` (a link there is
// replaced, not followed); false, with the temporary left where it is, when
// the name no longer holds the file or the rename fails.
bool kovTempFileRename(int fd, const std::string& name, const std::string& target);

// Removes the temporary `name`, if it still holds the file open as `fd`.
void kovTempFileDiscard(int fd, const std::string& name);
