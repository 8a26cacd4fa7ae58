#pragma once

namespace msw {

// A write to a connection whose other end has gone (the X server's, when
// the display goes away between two reads) fails with EPIPE in the call
// that made it, which takes it as it takes a failed read: Xlib as a lost
// display. By its default action SIGPIPE would end the process at that
// write instead, with nothing said and nothing saved.
//
// Ignores SIGPIPE in the whole process, unless the program was started with
// it ignored or handled, which stays. A process forked from the program gets
// the default back, as it had it before, for what it runs.
void ignoreBrokenPipes();

} // namespace msw
