#pragma once

// Whether the run is ending: a stop (a session signal) has arrived, whether
// or not the window system has taken it yet, or the session has ended. One
// answer serves every place that asks. Long work in the layers below the
// window system (a decode of a large picture, a model's textures) looks
// between its steps and ends early with an outcome of its own, not an
// error, so that a stop is not kept waiting for it. The window system
// answers the question once it has started; before that, and after a null
// query, the run is not ending. Any thread may ask, at every row of a
// picture: the query must be as cheap as an atomic load.
using KOVRA_RUN_ENDING_QUERY = bool (*)();

void kovRunEndingSetQuery(KOVRA_RUN_ENDING_QUERY query);
bool kovRunEnding();
