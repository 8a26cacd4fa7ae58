#pragma once

#include "squirrel/squirrel.h"

#include "base/kov/kovhash.h"
#include "base/kov/kovlist.h"

class ScriptVM;

// Owns the script machines of one engine (or of the System): deletes those
// still alive when it goes, interns the directory and script names that the
// engine hands around, and spreads garbage collection over the frames, one
// machine every 181 frames, in list order.
class ScriptVMManager {
public:
    ScriptVMManager();
    ~ScriptVMManager();
    ScriptVMManager(const ScriptVMManager&) = delete;
    ScriptVMManager& operator=(const ScriptVMManager&) = delete;

    // Lower-cased (A-Z and full-width A-Z), at most 127 units, with a
    // trailing '/' added when it fits; equal texts give the same pointer
    // while the manager lives.
    const SQChar* internDirectory(const SQChar* text);
    // The same without the '/'.
    const SQChar* internName(const SQChar* text);

    // Once per frame: counts down 180 frames, then collects the machine under
    // the cursor and moves the cursor on.
    void collectGarbageStep();

    size_t machineCount() const { return machines_.count; }

private:
    friend class ScriptVM;

    static constexpr int32_t GC_INTERVAL = 180;

    void attach(KOVRA_LIST_NODE* node);
    void detach(KOVRA_LIST_NODE* node);
    const SQChar* intern(SQChar* text);

    KOVRA_LIST machines_;
    KOVRA_HASH names_;
    int32_t gcCountdown_ = GC_INTERVAL;
    KOVRA_LIST_NODE* gcCursor_;
};
