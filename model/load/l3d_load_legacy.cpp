// Blocks that older files carry and nothing reads any more: every value goes
// through the codec and is dropped, and every count is checked first.
#include "base/dbtl/dstring.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_objectdata.h"
#include "model/load/l3d_load_fields.h"

namespace {

// First block (versions 0 to 3), per entry: a word, a float, two texts,
// three words and 12 bytes.
constexpr std::uint32_t kFirstEntryBytes = 4 + 4 + 4 + 4 + 12 + 12;
// Second block (version 6), per entry: two texts, a word and a count; per
// sub-entry: kind, 12 bytes, 16 bytes, six floats and what the kind adds.
constexpr std::uint32_t kSecondEntryBytes = 16;
constexpr std::uint32_t kSecondSubEntryBytes = 4 + 12 + 16 + 24;
// Third block (versions 0 to 6), per entry: two texts, three counts of
// fixed records and a tree whose children are three words and a tree.
constexpr std::uint32_t kThirdEntryBytes = 4 + 4 + 4 + 4 + 4 + 4;
constexpr std::uint32_t kThirdRecordABytes = 316;
constexpr std::uint32_t kThirdRecordBBytes = 304;
constexpr std::uint32_t kThirdRecordCBytes = 12;
constexpr std::uint32_t kTreeChildBytes = 12 + 4;

void SkipText(dbtl::DData& stream)
{
    dbtl::DString text;
    lfmReadString(stream, text);
}

void SkipCounted(dbtl::DData& stream, std::uint32_t recordBytes)
{
    const std::uint32_t count = l3dLoadCount(stream, recordBytes);
    l3dLoadSkip(stream, static_cast<std::uint64_t>(count) * recordBytes);
}

void SkipFirstBlock(dbtl::DData& stream)
{
    const std::uint32_t count = l3dLoadCount(stream, kFirstEntryBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        l3dLoadSkip(stream, 8);
        SkipText(stream);
        SkipText(stream);
        l3dLoadSkip(stream, 12 + 12);
    }
}

void SkipSecondBlock(dbtl::DData& stream)
{
    const std::uint32_t count = l3dLoadCount(stream, kSecondEntryBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        SkipText(stream);
        SkipText(stream);
        lfmReadU32(stream);
        const std::uint32_t subCount = l3dLoadCount(stream, kSecondSubEntryBytes);
        for (std::uint32_t j = 0; j < subCount; ++j) {
            const std::uint32_t kind = lfmReadU32(stream);
            l3dLoadSkip(stream, 12 + 16 + 24);
            if (kind == 1)
                l3dLoadSkip(stream, 12);
            else if (kind == 2 || kind == 3)
                l3dLoadSkip(stream, 4);
        }
    }
}

void SkipTree(dbtl::DData& stream, std::uint32_t depth)
{
    const std::uint32_t count = l3dLoadCount(stream, kTreeChildBytes);
    if (count != 0 && depth > L3D_MAX_NESTING)
        l3dLoadDamaged(stream);
    for (std::uint32_t i = 0; i < count; ++i) {
        l3dLoadSkip(stream, 12);
        SkipTree(stream, depth + 1);
    }
}

void SkipThirdBlock(dbtl::DData& stream)
{
    const std::uint32_t count = l3dLoadCount(stream, kThirdEntryBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        SkipText(stream);
        SkipText(stream);
        SkipCounted(stream, kThirdRecordABytes);
        L3DObjectData::_SkipLegacyTree(stream);
        SkipCounted(stream, kThirdRecordBBytes);
        SkipCounted(stream, kThirdRecordCBytes);
    }
}

} // namespace

void L3DObjectData::_SkipLegacyTree(dbtl::DData& stream)
{
    SkipTree(stream, 1);
}

void L3DObjectData::_SkipLegacyBlocks(dbtl::DData& stream, std::uint32_t version)
{
    if (version <= 3)
        SkipFirstBlock(stream);
    if (version == 6)
        SkipSecondBlock(stream);
    if (version <= 6)
        SkipThirdBlock(stream);
}
