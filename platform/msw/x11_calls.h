#pragma once

#include <type_traits>

namespace msw {

// The system's OpenGL library talks to the X server over requests of its
// own, which Xlib never sees: when the connection fails under them, Xlib's
// handler (see watchX11Display) is not called, and the library may read a
// reply that never came and fault. Calls that make windows and contexts for
// OpenGL go through callWatchingX11Display, which ends the run as for a
// lost display (endForLostDisplay) when the connection has failed before,
// during or after the call: a fault inside the call on a failed connection
// leaves the call for that end. A fault with a sound connection is left to
// take its course, as without the watch.
//
// watchX11Calls learns the connection of SDL's X11 video (SDL's video must
// have started); without it, or under another video driver, calls are made
// as they are. unwatchX11Calls forgets it, before SDL's video ends.
void watchX11Calls();
void unwatchX11Calls();

// Runs call(data) as above. One watched call at a time; a call made inside
// another is watched by the outer one.
void callWatchingX11Display(void (*call)(void*), void* data);

// The same for a callable. It may be left without returning, for the end of
// the run, so it must own nothing that needs destroying.
template <class Call>
void callWatchingX11Display(Call&& call)
{
    callWatchingX11Display([](void* data) { (*static_cast<std::remove_reference_t<Call>*>(data))(); }, &call);
}

} // namespace msw
