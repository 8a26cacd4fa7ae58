// LSeManager's playing: voices started and bound to their owners' keys, updated and stopped.
#include "sound/lse_manager.h"

#include "base/lerr/lerr.h"
#include "sound/lse_group_file.h"

// Starts one voice of effect `number`. It takes the first idle slot or, when all are busy, stops
// the oldest one and reuses it, then puts the slot at the front of playing_. When the effect has
// SLAVE or STOP and an owner is given, the slot is also bound to that owner's key.
void LSeManager::Play(LSeGroupHandle handle, std::uint32_t number, const void* owner, const LSePositionSource* source)
{
    _GROUPINFO* group = _Find(handle);
    // Without a load the group is only waiting for its last slots to end.
    if (!group || group->loads == 0 || number >= group->effectCount)
        return;
    _SEINFO& effect = group->effects[number];
    if (effect.voiceCount == 0)
        return;
    // Every slot of the effect ages by one on each play, and a started slot goes back to 0. With
    // two busy voices started in order v0 then v1, the next play sees ages 2 and 1, so v0 is
    // taken.
    for (std::uint32_t i = 0; i < effect.voiceCount; ++i)
        ++effect.voices[i].age;
    _VOICEINFO* slot = nullptr;
    for (std::uint32_t i = 0; i < effect.voiceCount && !slot; ++i) {
        if (!effect.voices[i].active)
            slot = &effect.voices[i];
    }
    if (!slot) {
        slot = &effect.voices[0];
        // The comparison is strict, so on equal ages the lowest-numbered slot is taken.
        for (std::uint32_t i = 1; i < effect.voiceCount; ++i) {
            if (effect.voices[i].age > slot->age)
                slot = &effect.voices[i];
        }
        // The group keeps its load, so stopping its slot never removes it.
        _StopVoice(slot);
    }

    // activeSlots counts this group's slots that are in playing_; _StopVoice takes one off.
    ++group->activeSlots;
    slot->active = true;
    slot->age = 0;
    if (effect.flags & LSE_FLAG_3D) {
        for (int axis = 0; axis < 3; ++axis) {
            // With no source the sound starts at the origin at rest.
            slot->position[axis] = source ? source->position[axis] : 0.0f;
            slot->velocity[axis] = source ? source->velocity[axis] : 0.0f;
        }
        if (slot->buffer) {
            slot->buffer->SetPosition(slot->position[0], slot->position[1], slot->position[2]);
            // Only the value handed to the buffer is scaled by velocityFactor_. The stored
            // velocity stays unscaled, so Update can add it to the position as it is.
            slot->buffer->SetVelocity(slot->velocity[0] * velocityFactor_, slot->velocity[1] * velocityFactor_,
                                      slot->velocity[2] * velocityFactor_);
        }
    }
    if (slot->buffer)
        slot->buffer->Play(typeVolumes_[group->type]);

    slot->previous = nullptr;
    slot->next = playing_;
    if (playing_)
        playing_->previous = slot;
    playing_ = slot;
    // -1 marks a slot with no key. The source is kept only for bound slots, so an unbound SLAVE
    // slot in Update moves by its own stored velocity.
    slot->key = -1;
    slot->source = nullptr;
    if ((effect.flags & (LSE_FLAG_SLAVE | LSE_FLAG_STOP)) && owner) {
        _Bind(slot, owner);
        slot->source = source;
    }
}

// Linear search over the live keys; -1 when the owner has none.
std::int32_t LSeManager::_FindKey(const void* owner) const
{
    for (std::uint32_t i = 0; i < keyCount_; ++i) {
        if (keys_[i].owner == owner)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Finds or appends the owner's key, which is fatal once keyLimit_ keys are in use, and pushes the
// slot onto the front of that key's list.
void LSeManager::_Bind(_VOICEINFO* slot, const void* owner)
{
    std::int32_t key = _FindKey(owner);
    if (key < 0) {
        if (keyCount_ >= keyLimit_)
            lErrFatal("[LSeManager::Play] キーリストの最大数に達しました");
        keys_._Grow(static_cast<std::size_t>(keyCount_) + 1);
        keys_[keyCount_] = {owner, nullptr};
        key = static_cast<std::int32_t>(keyCount_++);
    }
    _KEYINFO& entry = keys_[static_cast<std::uint32_t>(key)];
    slot->key = key;
    slot->keyPrevious = nullptr;
    slot->keyNext = entry.first;
    if (entry.first)
        entry.first->keyPrevious = slot;
    entry.first = slot;
}

// Takes the slot out of its key's list. When that list becomes empty, the key is removed by moving
// the last key into its place.
void LSeManager::_Unbind(_VOICEINFO* slot)
{
    const auto index = static_cast<std::uint32_t>(slot->key);
    _KEYINFO& entry = keys_[index];
    if (slot->keyPrevious)
        slot->keyPrevious->keyNext = slot->keyNext;
    else
        entry.first = slot->keyNext;
    if (slot->keyNext)
        slot->keyNext->keyPrevious = slot->keyPrevious;
    slot->key = -1;
    slot->keyPrevious = nullptr;
    slot->keyNext = nullptr;
    if (entry.first)
        return;
    // The key goes with its last slot; the last key takes its place.
    const std::uint32_t last = keyCount_ - 1;
    if (index != last) {
        keys_[index] = keys_[last];
        // The moved key's slots are renumbered: with keys 0, 1, 2, if key 0 empties then keys_[0]
        // takes key 2's entry, its slots get key 0, and keyCount_ becomes 2.
        for (_VOICEINFO* moved = keys_[index].first; moved; moved = moved->keyNext)
            moved->key = static_cast<std::int32_t>(index);
    }
    keyCount_ = last;
}

void LSeManager::_StopVoice(_VOICEINFO* slot)
{
    // Stopping an idle slot does nothing, so stealing in Play and stopping in Update or ReleaseKey
    // can't count a slot off twice.
    if (!slot->active)
        return;
    slot->active = false;
    if (slot->buffer)
        slot->buffer->Stop();
    slot->source = nullptr;
    if (slot->previous)
        slot->previous->next = slot->next;
    else
        playing_ = slot->next;
    if (slot->next)
        slot->next->previous = slot->previous;
    slot->previous = nullptr;
    slot->next = nullptr;
    if (slot->key >= 0)
        _Unbind(slot);
    // Last: the group, and the slot with it, may go here.
    _GROUPINFO& group = *slot->effect->group;
    if (--group.activeSlots == 0 && group.loads == 0)
        _RemoveGroup(group);
}

// Walks playing_ once. Slots with no buffer, or whose buffer has finished, are stopped; SLAVE
// slots that still play take their position from their source or, without one, move on by their
// velocity.
void LSeManager::Update()
{
    for (_VOICEINFO* slot = playing_; slot;) {
        // Taken first: stopping the slot may free its group. The next slot
        // plays, so its group stays.
        _VOICEINFO* const next = slot->next;
        if (!slot->buffer || !slot->buffer->IsPlaying()) {
            _StopVoice(slot);
        } else if (slot->effect->flags & LSE_FLAG_SLAVE) {
            for (int axis = 0; axis < 3; ++axis) {
                if (slot->source) {
                    slot->position[axis] = slot->source->position[axis];
                    slot->velocity[axis] = slot->source->velocity[axis];
                } else {
                    slot->position[axis] += slot->velocity[axis];
                }
            }
            slot->buffer->SetPosition(slot->position[0], slot->position[1], slot->position[2]);
            slot->buffer->SetVelocity(slot->velocity[0] * velocityFactor_, slot->velocity[1] * velocityFactor_,
                                      slot->velocity[2] * velocityFactor_);
        }
        slot = next;
    }
}

// Detaches every slot bound to the owner from its source, and stops those whose effect has STOP.
// Slots that keep playing stay bound, but from now on they move by their last velocity.
void LSeManager::ReleaseKey(const void* owner)
{
    const std::int32_t key = _FindKey(owner);
    if (key < 0)
        return;
    for (_VOICEINFO* slot = keys_[static_cast<std::uint32_t>(key)].first; slot;) {
        // The key goes only with its last slot, after which there is no next.
        _VOICEINFO* const next = slot->keyNext;
        slot->source = nullptr;
        if (slot->effect->flags & LSE_FLAG_STOP)
            _StopVoice(slot);
        slot = next;
    }
}

// Each stop unlinks the head of playing_, so the loop ends, and any group with no loads left is
// removed as its last slot stops.
void LSeManager::StopAll()
{
    while (playing_)
        _StopVoice(playing_);
}
