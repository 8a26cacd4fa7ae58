/*
 * AddNnid, _FindNnid and GetNnid all pass a name through Lower and _CalcHash before Find walks one
 * bucket, so a name is only found in the form it was stored. Records are placed by the running
 * count, count / 32 naming the block and count % 32 the slot, and a block is allocated only when
 * the count reaches a multiple of 32. _ClearNnids resets the count and every bucket head together,
 * so the next AddNnid starts again at block 0.
 */
#include "render/renderer/l3d_resmanager.h"

#include "base/lerr/lerr.h"
#include "render/renderer/l3d_name_lower.h"

#include <cstring>

LResManager::LResManager() = default;

void LResManager::Lower(const char* name, char (&lowered)[L3D_NAME_SIZE])
{
    // The zeroed buffer and a copy of at most L3D_NAME_SIZE - 1 bytes keep `cut` terminated; a
    // null name becomes empty.
    char cut[L3D_NAME_SIZE] = {};
    if (name)
        std::strncpy(cut, name, L3D_NAME_SIZE - 1);
    l3dNameToLower(lowered, cut);
}

std::uint32_t LResManager::_CalcHash(const char* lowered)
{
    if (!lowered || lowered[0] == '\0')
        lErrFatal("[L3DRenderer::_CalcHash] 無名リソースに対してハッシュの計算が指示された");
    std::uint32_t sum = 0;
    for (const char* at = lowered; *at != '\0'; ++at)
        sum += static_cast<unsigned char>(*at);
    // For "ab" the sum is 97 + 98 = 195, the bucket; a sum of 300 keeps its low 8 bits and lands
    // in 44.
    return sum & 0xFF;
}

L3D_RENDERER_NNID* LResManager::Find(const char* lowered, std::uint32_t hash) const
{
    const std::size_t length = std::strlen(lowered);
    for (L3D_RENDERER_NNID* record = buckets_[hash]; record; record = record->next) {
        if (record->length == length && std::memcmp(record->name, lowered, length) == 0)
            return record;
    }
    return nullptr;
}

L3D_RENDERER_NNID* LResManager::AddNnid(const char* name)
{
    if (!name || name[0] == '\0')
        lErrFatal("[LResManager::AddNnid] 無名は無効");
    char lowered[L3D_NAME_SIZE];
    Lower(name, lowered);
    const std::uint32_t hash = _CalcHash(lowered);
    if (Find(lowered, hash))
        lErrFatal("[LResManager::AddNnid] すでに名前 \"%s\" は登録されている", name);

    // With one full block, count 32 allocates a second block and the record goes to block 1, slot
    // 0.
    if (nameCount_ == blocks_.size() * kBlockRecords) {
        dbtl::rcptr<L3D_RENDERER_NNID> block;
        block.Alloc(kBlockRecords);
        blocks_.push_back(std::move(block));
    }
    L3D_RENDERER_NNID* record = &blocks_[nameCount_ / kBlockRecords][nameCount_ % kBlockRecords];
    ++nameCount_;
    // The whole buffer is copied, zero tail included, so the stored name stays terminated.
    std::memcpy(record->name, lowered, sizeof lowered);
    record->length = static_cast<std::uint32_t>(std::strlen(lowered));
    record->hash = hash;
    record->previous = nullptr;
    record->next = buckets_[hash];
    if (record->next)
        record->next->previous = record;
    buckets_[hash] = record;
    return record;
}

L3D_RENDERER_NNID* LResManager::_FindNnid(const char* name) const
{
    char lowered[L3D_NAME_SIZE];
    Lower(name, lowered);
    return Find(lowered, _CalcHash(lowered));
}

L3D_RENDERER_NNID* LResManager::GetNnid(const char* name) const
{
    L3D_RENDERER_NNID* record = _FindNnid(name);
    if (!record)
        lErrFatal("[LResManager::GetNnid] 名前 \"%s\" は登録されていません", name);
    return record;
}

const char* LResManager::GetNnidName(const L3D_RENDERER_NNID* nnid)
{
    if (!nnid)
        lErrFatal("[LResManager::GetNnidName] 番号 %d は異常", 0);
    return nnid->name;
}

void LResManager::_ClearNnids()
{
    nameCount_ = 0;
    blocks_.clear();
    for (L3D_RENDERER_NNID*& head : buckets_)
        head = nullptr;
}
