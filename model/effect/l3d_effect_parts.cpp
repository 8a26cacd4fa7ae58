/*
 * Manages the work parts of playing effects. CreatePart takes a record from the pool and links it
 * at the head of its root's children. ReleasePart undoes CreatePart: it stops the part's sounds,
 * drops its draw link, tracker and jump-mark count, then returns it to the pool. SetPartPriority
 * only queues a part on the root's waiting chain. The part reaches the draw order when
 * SettleDrawOrder sorts that chain stably and merges it in one pass.
 */
#include "model/effect/l3d_effect_parts.h"

#include "model/effect/l3d_effect_math.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

void L3DEffectParts::Create(L3DRenderer& owner)
{
    renderer_ = &owner;
    liveCount = 0;
}

void L3DEffectParts::Clear()
{
    pool.Clear();
    trackers.Clear();
    jumpMarks.Clear();
    renderer_ = nullptr;
}

LSeManager* L3DEffectParts::_GetSeManager() const
{
    // Null before Create and after Clear, so ReleasePart then skips stopping sounds.
    return renderer_ ? l3dGetSeManager(*renderer_) : nullptr;
}

void L3DEffectParts::InitPart(L3D_EFFECT_WORKPART* part, L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                              std::int32_t basePriority)
{
    part->prev = part->next = nullptr;
    part->drawPrev = part->drawNext = nullptr;
    part->drawWaiting = false;
    // The root part lives inside the root, so it never joins the children chain; each new part
    // becomes the head.
    if (part != &root->rootPart) {
        part->next = root->partHead;
        if (root->partHead)
            root->partHead->prev = part;
        root->partHead = part;
    }
    part->root = root;
    part->def = def;
    part->jumpFrame = -1;
    part->jumpSeen = root->jumpClock;
    part->frame = -1;
    part->eventIndex = 0;
    // An identity placement: zero vectors, identity quaternions and unit scale vectors.
    part->worldPlacement = L3D_PLACEMENT{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1},
                                         {1, 1, 1}, {1, 1, 1}};
    part->tracker = nullptr;
    part->image = -1;
    part->model = 0;
    // While drawMode is NONE, ReleasePart and SetPartPriority treat the part as in neither draw
    // chain.
    part->drawMode = L3D_EFFECT_DRAW_NONE;
    part->basePriority = basePriority;
    part->priority = basePriority;
    for (float& channel : part->color)
        channel = 1.0f;
    part->colorMode = part->translationMode = part->scaleMode = part->rotationMode = 0;
    part->translation = LVec3{0, 0, 0};
    part->scale = LVec3{1, 1, 1};
    part->rotation = LQuat{0, 0, 0, 1};
    part->worldMatrix = l3dEffectIdentity();
    for (float& channel : part->drawColor)
        channel = 1.0f;
    // A part steps its parent in on its frame 0; one made to jump before its
    // first step starts from the effect's placement all the same.
    if (part != &root->rootPart) {
        part->parentMatrix = root->rootPart.parentMatrix;
        part->parentRotation = root->rootPart.parentRotation;
    } else {
        part->parentMatrix = l3dEffectIdentity();
        part->parentRotation = LQuat{0, 0, 0, 1};
    }
}

L3D_EFFECT_WORKPART* L3DEffectParts::CreatePart(L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                                                std::int32_t basePriority)
{
    // Take adds a block when the stack is empty; kMaxLiveParts is not tested here, liveCount only
    // counts.
    L3D_EFFECT_WORKPART* part = pool.Take();
    ++liveCount;
    InitPart(part, root, def, basePriority);
    // Matched by the RemovePart in ReleasePart, so each live part of a marked kind is counted
    // once.
    if (def->jumpMark != L3D_EFFECT_NO_JUMP_MARK)
        jumpMarks.AddPart(root, def->jumpMark);
    return part;
}

void L3DEffectParts::ReleasePart(L3D_EFFECT_WORKPART* part)
{
    L3D_EFFECT_WORKROOT* root = part->root;
    // The last step below nulls root, so releasing a part twice does nothing the second time.
    if (!root)
        return;
    // Sounds are keyed by the part's address, which the pool hands out again, so they are stopped
    // before the record can be reused.
    if (LSeManager* se = _GetSeManager())
        se->ReleaseKey(part);
    // _UnlinkDraw reads part->root, so it must run before root is cleared.
    if (part->drawMode != L3D_EFFECT_DRAW_NONE)
        _UnlinkDraw(part);
    if (part->tracker)
        trackers.Free(part->tracker);
    // The root part only loses its sound, draw link and tracker; it stays out of the pool and
    // liveCount.
    if (part != &root->rootPart) {
        if (part->def->jumpMark != L3D_EFFECT_NO_JUMP_MARK)
            jumpMarks.RemovePart(root, part->def->jumpMark);
        if (part->prev)
            part->prev->next = part->next;
        else
            root->partHead = part->next;
        if (part->next)
            part->next->prev = part->prev;
        // Free pushes the record on top of the stack, so the next Take returns this same record.
        pool.Free(part);
        --liveCount;
    }
    part->root = nullptr;
}

void L3DEffectParts::SetPartPriority(L3D_EFFECT_WORKPART* part, std::int32_t priority)
{
    // A part already in a chain (draw order or waiting) is unlinked before being queued again; one
    // not yet drawn is simply queued.
    if (part->drawMode != L3D_EFFECT_DRAW_NONE) {
        if (part->priority == priority)
            return;
        _UnlinkDraw(part);
    }
    part->priority = priority;
    L3D_EFFECT_WORKROOT* root = part->root;
    // Pushed at the waiting chain's head, so the chain runs newest first; the flag tells
    // _UnlinkDraw which head to fix.
    part->drawWaiting = true;
    part->drawPrev = nullptr;
    part->drawNext = root->drawWaiting;
    if (root->drawWaiting)
        root->drawWaiting->drawPrev = part;
    root->drawWaiting = part;
    ++drawOrderWork;
}

void L3DEffectParts::SettleDrawOrder(L3D_EFFECT_WORKROOT* root)
{
    if (!root->drawWaiting)
        return;
    // Sorting keeps the newest-first order among equals: waiting B(5), A(5), C(2) sorts to C, B,
    // A.
    L3D_EFFECT_WORKPART* waiting = _SortByPriority(root->drawWaiting);
    root->drawWaiting = nullptr;
    // Both chains ascend; a waiting part was placed after every part of the
    // draw order, so it goes before those of its own priority.
    L3D_EFFECT_WORKPART* after = nullptr;
    L3D_EFFECT_WORKPART* before = root->drawHead;
    while (waiting) {
        L3D_EFFECT_WORKPART* part = waiting;
        waiting = waiting->drawNext;
        // The waiting parts ascend, so each one's place is at or after the previous one's and the
        // draw order is walked once in all. For example, with a draw order of 1, 3, 3 and a
        // waiting part of 3, the walk stops at the first 3 and places the part before it.
        while (before && before->priority < part->priority) {
            ++drawOrderWork;
            after = before;
            before = before->drawNext;
        }
        ++drawOrderWork;
        part->drawWaiting = false;
        part->drawPrev = after;
        part->drawNext = before;
        if (after)
            after->drawNext = part;
        else
            root->drawHead = part;
        if (before)
            before->drawPrev = part;
        // The next waiting part starts its search after this one, keeping equal waiting parts in
        // their sorted order.
        after = part;
    }
}

void L3DEffectParts::_UnlinkDraw(L3D_EFFECT_WORKPART* part)
{
    L3D_EFFECT_WORKROOT* root = part->root;
    // A reference to the field heading the part's chain, so unlinking a first part updates that
    // root field.
    L3D_EFFECT_WORKPART*& head = part->drawWaiting ? root->drawWaiting : root->drawHead;
    if (part->drawPrev)
        part->drawPrev->drawNext = part->drawNext;
    else
        head = part->drawNext;
    if (part->drawNext)
        part->drawNext->drawPrev = part->drawPrev;
}

// A merge sort of the chain through drawNext that keeps the order of parts
// of one priority: run i of the table holds 2^i parts that came before the
// parts still to be merged, so no work list or allocation is needed.
L3D_EFFECT_WORKPART* L3DEffectParts::_SortByPriority(L3D_EFFECT_WORKPART* chain)
{
    // Run i holds 2^i parts, so 64 runs cover any chain shorter than 2^64 and i stays in range.
    L3D_EFFECT_WORKPART* runs[64] = {};
    while (chain) {
        L3D_EFFECT_WORKPART* carry = chain;
        chain = chain->drawNext;
        carry->drawNext = nullptr;
        std::size_t i = 0;
        // Works like a binary carry. With runs 0 and 1 full (three parts), a fourth part merges
        // with run 0 into two, then with run 1 into four, and lands in run 2. The older run is
        // always passed first.
        for (; runs[i]; ++i) {
            carry = _MergeByPriority(runs[i], carry);
            runs[i] = nullptr;
        }
        runs[i] = carry;
    }
    L3D_EFFECT_WORKPART* sorted = nullptr;
    // Larger runs hold earlier parts, so each is passed as first to stay ahead of equals.
    for (L3D_EFFECT_WORKPART* run : runs) {
        if (run)
            sorted = _MergeByPriority(run, sorted);
    }
    return sorted;
}

// Merges two ascending chains; on equal priorities the parts of `first`
// come first.
L3D_EFFECT_WORKPART* L3DEffectParts::_MergeByPriority(L3D_EFFECT_WORKPART* first, L3D_EFFECT_WORKPART* second)
{
    L3D_EFFECT_WORKPART* head = nullptr;
    L3D_EFFECT_WORKPART** tail = &head;
    while (first && second) {
        ++drawOrderWork;
        // Ties take from first, which is what makes the sort stable; taken names first or second
        // itself, so the next line advances that chain.
        L3D_EFFECT_WORKPART*& taken = second->priority < first->priority ? second : first;
        *tail = taken;
        tail = &taken->drawNext;
        taken = taken->drawNext;
    }
    *tail = first ? first : second;
    return head;
}
