#pragma once

class ScriptVM;

namespace ab {

// The system script's natives that act on the System and on the battle as a
// whole: the global parameters, the version and the network peer, the next
// engine, the end of the battle, the task switch, the drawing layout, the
// frame timer and the clearing of what lives on the field.
void bindSystemFunctions(ScriptVM& machine);

// The system script's natives for input, the battle's own sprites and the
// music: the input customisation, the players' controller events, the
// sprite creators of the battle's sprite manager, stopping and fading out
// the music.
void bindSystemInputFunctions(ScriptVM& machine);

} // namespace ab
