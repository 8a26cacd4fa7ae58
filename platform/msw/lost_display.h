#pragma once

namespace msw {

// The program's end when the connection to its display is gone: the reason
// goes to the log and to standard error, the rescue (if one is set) keeps
// what must not be lost, then the process ends at once with exit code 1.
// No exit hook runs, since the platform's shut-down would wait on the
// display that is gone; the log is written through line by line, so it
// loses nothing. Message boxes from here on are lines on standard error and
// in the log.
[[noreturn]] void endForLostDisplay();

// The work endForLostDisplay does before the end (null: none): file work
// only, since the display is gone. What it throws is dropped; what it
// reports reaches the log. The layer above registers it, as this one cannot
// know what it keeps.
void setLostDisplayRescue(void (*rescue)());

} // namespace msw
