#pragma once

namespace msw {

// The signals that ask the program to end its session as the window
// manager's quit does: SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal
// closed). The handler only notes the signal; the window system's pump takes
// it (takeSessionSignal) and ends the session, so that the game shuts down
// in order and saves what it keeps.
//
// Installs the handlers, in place of any the program had (SDL's), which
// unwatchSessionSignals puts back; a signal that is ignored (as under
// nohup) stays ignored. Interrupted system calls are restarted. With `wake`,
// a thread of its own calls it after each signal (never inside the
// handler), for the pump's wait to end and take the signal. A child process
// that a library forks (SDL's message box) notes nothing: a signal there
// takes its default action.
void watchSessionSignals(void (*wake)() = nullptr);
void unwatchSessionSignals();

// The signal noted and not taken yet, or 0. Only the first signal of a
// watch is noted, so that what the pump logs names the signal that ended
// the run: one that comes after it, before or after it is taken, is left
// out. Two that are pending together (both sent before any thread of the
// process could take one) are noted the lower number first: the handler
// holds the other session signals off while it runs. The order they were
// sent in cannot be known there; the kernel keeps none among pending
// signals. Taking it clears it.
int takeSessionSignal();
// Whether a signal is noted and not taken yet; it stays for the pump.
bool sessionSignalPending();
// Whether the run is ending: a signal is noted, taken or not, or the session
// has ended however it came (noteSessionEnd). Only atomic loads: any
// thread may ask, as often as at every row of a picture.
bool runEnding();

// "SIGINT", "SIGTERM", "SIGHUP"; "signal" for any other.
const char* sessionSignalName(int signal);

} // namespace msw
