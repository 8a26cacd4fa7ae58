#pragma once

#include "sound/lse_manager.h"

#include <cstdint>

// What a sound-effect manager has loaded and playing, read from outside for
// tests; handles that name no group, and numbers out of range, read as 0 or
// null.
class LSeManagerProbe {
public:
    explicit LSeManagerProbe(const LSeManager& manager) : manager_(manager) {}

    // The most keys before Play gives up, lowered to reach the limit.
    static void SetKeyLimit(LSeManager& manager, std::uint32_t limit) { manager.keyLimit_ = limit; }

    std::uint32_t GetGroupLoads(LSeGroupHandle handle) const
    {
        const LSeManager::_GROUPINFO* group = manager_._Find(handle);
        return group ? group->loads : 0;
    }

    std::uint32_t GetGroupEffectCount(LSeGroupHandle handle) const
    {
        const LSeManager::_GROUPINFO* group = manager_._Find(handle);
        return group ? group->effectCount : 0;
    }

    std::uint32_t GetEffectVoiceCount(LSeGroupHandle handle, std::uint32_t number) const
    {
        const LSeManager::_SEINFO* effect = FindEffect(handle, number);
        return effect ? effect->voiceCount : 0;
    }

    // The voice of one slot of an effect, or null.
    dbtl::DsndBuffer* GetSlotBuffer(LSeGroupHandle handle, std::uint32_t number, std::uint32_t slot) const
    {
        const LSeManager::_SEINFO* effect = FindEffect(handle, number);
        return effect && slot < effect->voiceCount ? effect->voices[slot].buffer.Get() : nullptr;
    }

    std::uint32_t GetPlayingCount() const
    {
        std::uint32_t count = 0;
        for (const LSeManager::_VOICEINFO* slot = manager_.playing_; slot; slot = slot->next)
            ++count;
        return count;
    }

    // Owners with bound slots.
    std::uint32_t GetKeyCount() const { return manager_.keyCount_; }

    // The owner of key i, in key order.
    const void* GetKeyOwner(std::uint32_t i) const
    {
        return i < manager_.keyCount_ ? manager_.keys_[i].owner : nullptr;
    }

    // The playing slots bound to the owner.
    std::uint32_t GetBoundCount(const void* owner) const
    {
        const std::int32_t key = manager_._FindKey(owner);
        if (key < 0)
            return 0;
        std::uint32_t count = 0;
        for (const LSeManager::_VOICEINFO* slot = manager_.keys_[static_cast<std::uint32_t>(key)].first; slot;
             slot = slot->keyNext)
            ++count;
        return count;
    }

private:
    const LSeManager::_SEINFO* FindEffect(LSeGroupHandle handle, std::uint32_t number) const
    {
        const LSeManager::_GROUPINFO* group = manager_._Find(handle);
        return group && number < group->effectCount ? &group->effects[number] : nullptr;
    }

    const LSeManager& manager_;
};
