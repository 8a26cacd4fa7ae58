// DsndManager's loaded sounds: voices of a sound made or found by name, and a sound's removal.
#include "base/dbtl/dstring.h"
#include "sound/dsnd_data.h"
#include "sound/dsnd_manager.h"

#include <cstring>

namespace dbtl {

namespace {

// Without the manager's capability bits a request gets neither 3D controls
// nor deferred location.
std::uint32_t MaskRequest(std::uint32_t request, std::uint32_t capabilities)
{
    return request & capabilities & (DsndManager::k3DControl | DsndManager::kDeferLocation);
}

} // namespace

rcptr<DsndBuffer> DsndManager::CreateBuffer(const char* name, DData& file, std::uint32_t flags,
                                            std::uint32_t priority)
{
    if (!device_)
        return {};
    rcptr<DsndData> data = FindData(name);
    if (!data) {
        data.Create();
        if (!data->Load(file, name, this))
            return {};
        sounds_.AddTail(data);
    }
    rcptr<DsndBuffer> voice = data->CreateBuffer(MaskRequest(flags, flags_), priority);
    // A sound nobody can hear does not stay listed until shut-down.
    if (!voice && data->GetVoiceCount() == 0)
        data->Release();
    return voice;
}

rcptr<DsndBuffer> DsndManager::GetBuffer(const char* name, std::uint32_t flags, std::uint32_t priority)
{
    if (!device_)
        return {};
    const rcptr<DsndData> data = FindData(name);
    if (!data)
        return {};
    return data->CreateBuffer(MaskRequest(flags, flags_), priority);
}

rcptr<DsndData> DsndManager::FindData(const char* name)
{
    const std::size_t length = std::strlen(name);
    for (auto at = sounds_.GetHeadPosition(); !(at == sounds_.GetEndPosition()); at = sounds_.GetNextPosition(at)) {
        rcptr<DsndData> data = sounds_.GetAt(at);
        if (std::strlen(data->GetName()) == length && DString::CompareNNoCase(length, data->GetName(), name) == 0)
            return data;
    }
    return {};
}

rcptr<DsndData> DsndManager::RemoveData(DsndData* data)
{
    for (auto at = sounds_.GetHeadPosition(); !(at == sounds_.GetEndPosition()); at = sounds_.GetNextPosition(at)) {
        if (sounds_.GetAt(at).Get() == data) {
            rcptr<DsndData> listed = sounds_.GetAt(at);
            sounds_.RemoveAt(at);
            return listed;
        }
    }
    return {};
}

} // namespace dbtl
