#pragma once

#include "base/dbtl/rcptr.h"
#include "render/renderer/l3d_copy_name.h"

#include <cstdint>
#include <vector>

// One registered resource name. Its address is the name's NNID.
struct L3D_RENDERER_NNID {
    char name[L3D_NAME_SIZE]; // lower-cased
    std::uint32_t length;
    std::uint32_t hash; // bucket, 0 to 255
    L3D_RENDERER_NNID* previous;
    L3D_RENDERER_NNID* next;
};

// The name registry of a renderer: turns resource names into NNIDs and back.
// Names are compared lower-cased (ASCII capitals only) and cut to 263 bytes;
// they hash by the 8-bit sum of their bytes into 256 chained buckets, a new
// name at the head of its bucket. Records live in blocks of 32 that never
// move, so an NNID stays valid until the registry is emptied; names are never
// removed one by one. Every misuse is a fatal engine error.
class LResManager {
public:
    static constexpr std::uint32_t kBucketCount = 256;
    static constexpr std::uint32_t kBlockRecords = 32;

    LResManager();
    LResManager(const LResManager&) = delete;
    LResManager& operator=(const LResManager&) = delete;

    // Registers a new name; an empty or already registered name is fatal.
    L3D_RENDERER_NNID* AddNnid(const char* name);
    // The name's record, or null when it is not registered; an empty name
    // is fatal.
    L3D_RENDERER_NNID* _FindNnid(const char* name) const;
    // As _FindNnid, but a name that is not registered is fatal.
    L3D_RENDERER_NNID* GetNnid(const char* name) const;
    // The registered (lower-cased) name; a null NNID is fatal.
    static const char* GetNnidName(const L3D_RENDERER_NNID* nnid);
    // The bucket of a lower-cased name: the low 8 bits of the sum of its
    // bytes. An empty name is fatal.
    static std::uint32_t _CalcHash(const char* lowered);

    std::uint32_t GetNnidCount() const { return nameCount_; }
    const L3D_RENDERER_NNID* GetNnidBucket(std::uint32_t hash) const { return buckets_[hash & 0xFF]; }

    // Forgets every name; earlier NNIDs are no longer valid.
    void _ClearNnids();

private:
    // The name cut to 263 bytes and lower-cased, into `lowered`.
    static void Lower(const char* name, char (&lowered)[L3D_NAME_SIZE]);
    L3D_RENDERER_NNID* Find(const char* lowered, std::uint32_t hash) const;

    std::uint32_t nameCount_ = 0;
    std::vector<dbtl::rcptr<L3D_RENDERER_NNID>> blocks_;
    L3D_RENDERER_NNID* buckets_[kBucketCount] = {};
};
