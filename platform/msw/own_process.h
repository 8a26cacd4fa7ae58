#pragma once

namespace msw {

// The program's own process: the one that installs its handlers (of the
// session's signals, of Xlib's errors). A child process that a library
// forks (SDL's message box is shown by one) inherits them, but none of the
// program's state is sound there: a lock that a thread of its parent held at
// the fork stays held for ever, and the pipes and queues are its parent's.
// Handlers ask inOwnProcess and, in such a child, do nothing of the
// program's.
//
// Notes the calling process as the program's own. From then on a child that
// it forks dies with it (SIGKILL when the forking thread ends, which for a
// library's child waiting on it, as a box is, is the process's end), and
// one whose parent ended before that could be arranged ends at once: no
// process of the program's outlives it.
void noteOwnProcess();

// Whether the calling process is the one noted. Safe in a signal handler.
bool inOwnProcess();

} // namespace msw
