/*
 * Builds and tears down the manager. Release stops every slot before it drops the keys, groups and
 * type volumes.
 */
#include "sound/lse_manager.h"

#include "base/lerr/lerr.h"

LSeManager::LSeManager(dbtl::DsndManager* sound, float velocityFactor) : sound_(sound), velocityFactor_(velocityFactor)
{
}

LSeManager::~LSeManager()
{
    _Release();
}

void LSeManager::_Release()
{
    StopAll();
    keyCount_ = 0;
    keys_.FreeStorage();
    groups_.clear();
    typeVolumes_.clear();
}

void LSeManager::_ReserveTypeSetting()
{
    if (typeVolumes_.size() < kTypeCount)
        typeVolumes_.resize(kTypeCount, 1.0f);
}

void LSeManager::configureTypeSetting(std::uint32_t type, float volume)
{
    // The table is empty until `_ReserveTypeSetting`, so any type is fatal before that call.
    if (type >= typeVolumes_.size())
        lErrFatal("[LSeManager::configureTypeSetting] 範囲外(%u)", type);
    typeVolumes_[type] = volume;
}
