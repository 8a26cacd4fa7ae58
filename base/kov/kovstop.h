#pragma once

// Whether the program has been asked to stop and not yet taken the request:
// long work in the layers below the window system (a decode of a large
// picture) looks between its steps and ends early, as for refused input, so
// that a stop is not kept waiting for it. The window system answers the
// question once it has started; before that, and after a null query,
// nothing is pending. Any thread may ask.
using KOVRA_STOP_QUERY = bool (*)();

void kovStopSetQuery(KOVRA_STOP_QUERY query);
bool kovStopPending();
