/*
 * Serializes a Model into the L3DO byte layout for one chosen version, writing every field through
 * a PackFieldWriter. Write lays out the file in this order: header, a string pool, the model's
 * shader, texture-area and event lists, then parts, part groups, collision groups, legacy blocks
 * and animations. Any record whose lists refer to names first writes those lists into a discarded
 * writer to fill a Pool. It then writes the pool's text and writes the lists again with that same
 * Pool, so every reference points into text already in the file. Checks on version_ decide which
 * fields appear.
 */
#include "tools/l3do/l3do_writer.h"

#include "tools/pack/pack_field_writer.h"

#include <map>
#include <stdexcept>

namespace tools::l3do {

namespace {

// Written first, ahead of the version and the model name.
constexpr std::uint32_t kMagic = 0x4F44334C; // "L3DO"

// The string pool of one record: each name once, followed by a NUL, in the
// order the record's lists first use them.
class Pool {
public:
    // `base` is added to every non-empty offset, so stored references count from it rather than
    // from the start of the pool text.
    explicit Pool(std::uint32_t base) : base_(base) {}

    // A stored reference to the name, adding it when new; an empty name is
    // an empty reference.
    void Ref(PackFieldWriter& out, const std::string& name)
    {
        // An empty name costs no pool text. WriteModel refuses a base of 0, so a real name stored
        // at offset 0 (base + 0) can never collide with this empty reference.
        if (name.empty()) {
            out.Ref(0, base_, 0);
            return;
        }
        // try_emplace keeps an existing entry, so a repeated name reuses its first offset, and a
        // new name gets the current text length. Example: after "arm\0" the text is 4 long, so a
        // new "leg" gets offset 4 and is stored as base + 4 with length 3.
        const auto [at, added] = offsets_.try_emplace(name, static_cast<std::uint32_t>(text_.size()));
        if (added) {
            text_ += name;
            text_ += '\0';
        }
        // The length passed excludes the NUL that follows the name in the text.
        out.Ref(base_ + at->second, base_, static_cast<std::uint32_t>(name.size()));
    }

    const std::string& Text() const { return text_; }

private:
    std::uint32_t base_;
    std::string text_;
    // Only used to find repeats; the text itself keeps the first-use order.
    std::map<std::string, std::uint32_t> offsets_;
};

// Holds the model by reference and one target version; every record method reads version_ to
// choose its fields.
class Writer {
public:
    Writer(const Model& model, std::uint32_t version) : model_(model), version_(version) {}

    std::string Write();

private:
    // The pool a record's lists need, found by writing them once aside.
    template <class WriteLists>
    Pool CollectPool(WriteLists writeLists)
    {
        // The aside writer's bytes are thrown away and only the names are kept. The caller must
        // then write the same lists with this same pool, in the same order, or the references
        // would not match the pool text already written.
        Pool pool(model_.refBase);
        PackFieldWriter aside;
        writeLists(aside, pool);
        return pool;
    }

    // Three floats, x then y then z.
    void Vec(PackFieldWriter& out, const Vec3& v) { F32s(out, v.data(), 3); }
    void F32s(PackFieldWriter& out, const float* values, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            out.F32(values[i]);
    }
    void U32s(PackFieldWriter& out, const std::uint32_t* values, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            out.U32(values[i]);
    }
    void Count(PackFieldWriter& out, std::size_t n) { out.U32(static_cast<std::uint32_t>(n)); }
    void Value(PackFieldWriter& out, std::uint32_t value) { out.U32(value); }
    void Value(PackFieldWriter& out, float value) { out.F32(value); }
    // Overloads for u32, f32 and fixed arrays let Values write lists of numbers or of rows. A
    // row's elements go out in order with no count of their own.
    template <class T, std::size_t N>
    void Value(PackFieldWriter& out, const std::array<T, N>& row)
    {
        for (const T& value : row)
            Value(out, value);
    }
    // A list of numbers, or of rows of numbers: its count, then every value.
    template <class T>
    void Values(PackFieldWriter& out, const std::vector<T>& items)
    {
        Count(out, items.size());
        for (const T& item : items)
            Value(out, item);
    }
    // A list of records: its count, then each record as `record` writes it.
    template <class T>
    void Records(PackFieldWriter& out, const std::vector<T>& items, void (Writer::*record)(PackFieldWriter&, const T&))
    {
        Count(out, items.size());
        for (const T& item : items)
            (this->*record)(out, item);
    }
    // Names written this way are inline string fields, not pool references.
    void NameField(PackFieldWriter& out, const std::string& name) { out.String(name); }

    void Shaders(PackFieldWriter& out, const std::vector<ShaderOption>& options, Pool& pool);
    void TexAreas(PackFieldWriter& out, const std::vector<TexArea>& areas, Pool& pool);
    void Events(PackFieldWriter& out, const std::vector<Event>& events, Pool& pool);
    void EventFields(PackFieldWriter& out, const Event& event, Pool& pool);
    void PartRecord(PackFieldWriter& out, const Part& part);
    void MatGroupRecord(PackFieldWriter& out, const MatGroup& group);
    void Maps(PackFieldWriter& out, const std::vector<Map>& maps);
    void Bones(PackFieldWriter& out, const std::vector<Bone>& bones);
    void RuntimeGroups(PackFieldWriter& out, const std::vector<RuntimeGroup>& groups);
    void PartGroupRecord(PackFieldWriter& out, const PartGroup& group);
    void CollGroupRecord(PackFieldWriter& out, const CollGroup& group);
    void AnimRecord(PackFieldWriter& out, const Anim& anim);
    void LegacyBlocks(PackFieldWriter& out);
    void LegacyTree(PackFieldWriter& out, std::uint32_t depth);
    void Filler(PackFieldWriter& out, std::size_t n);

    const Model& model_;
    std::uint32_t version_;
};

std::string Writer::Write()
{
    PackFieldWriter out;
    // The magic, the version and the model name come before any pool.
    out.U32(kMagic);
    out.U32(version_);
    out.String(model_.name);
    const auto writeLists = [&](PackFieldWriter& to, Pool& pool) {
        Shaders(to, model_.shaders, pool);
        TexAreas(to, model_.texAreas, pool);
        Events(to, model_.events, pool);
    };
    // The model-level pool is collected first so its text can precede the lists that refer to it.
    Pool pool = CollectPool(writeLists);
    out.String(pool.Text());
    // Only version 0 carries this extra word, between the pool text and the lists.
    if (version_ == 0)
        out.U32(model_.headerWord);
    // Second pass over the same lists with the filled pool; the offsets match those found aside.
    writeLists(out, pool);
    Records(out, model_.parts, &Writer::PartRecord);
    Records(out, model_.partGroups, &Writer::PartGroupRecord);
    // Collision groups exist only from version 4 on.
    if (version_ >= 4)
        Records(out, model_.collGroups, &Writer::CollGroupRecord);
    // LegacyBlocks decides from the version which blocks to emit; from version 7 on it emits none.
    LegacyBlocks(out);
    Records(out, model_.anims, &Writer::AnimRecord);
    return out.Bytes();
}

// The kind selects the fields that follow. Kinds 0 to 2 get two four-word blocks, kinds 1 to 5 a
// first texture and float, kinds 4 and 5 a second texture and float, and kinds 2 and 5 three fur
// words. Example: kind 5 writes texture1, float1, texture2, float2 and fur but no blocks; a kind
// above 5 writes only the common tail from partFilter on.
void Writer::Shaders(PackFieldWriter& out, const std::vector<ShaderOption>& options, Pool& pool)
{
    Count(out, options.size());
    for (const ShaderOption& option : options) {
        out.U32(option.kind);
        if (option.kind <= 2) {
            U32s(out, option.blockA.data(), 4);
            U32s(out, option.blockB.data(), 4);
        }
        if (option.kind >= 1 && option.kind <= 5) {
            pool.Ref(out, option.texture1);
            out.F32(option.float1);
        }
        if (option.kind == 4 || option.kind == 5) {
            pool.Ref(out, option.texture2);
            out.F32(option.float2);
        }
        if (option.kind == 2 || option.kind == 5)
            U32s(out, option.fur.data(), 3);
        pool.Ref(out, option.partFilter);
        pool.Ref(out, option.materialFilter);
        // Up to version 2 the flag is a single byte, so only its low 8 bits are kept; later
        // versions store all 32.
        if (version_ <= 2)
            out.U8(static_cast<std::uint8_t>(option.flag));
        else
            out.U32(option.flag);
        out.F32(option.value);
        U32s(out, option.block.data(), 4);
    }
}

// Each area is four pooled names, then its origin and size as four floats.
void Writer::TexAreas(PackFieldWriter& out, const std::vector<TexArea>& areas, Pool& pool)
{
    Count(out, areas.size());
    for (const TexArea& area : areas) {
        pool.Ref(out, area.name);
        pool.Ref(out, area.part);
        pool.Ref(out, area.material);
        pool.Ref(out, area.texture);
        out.F32(area.originU);
        out.F32(area.originV);
        out.F32(area.width);
        out.F32(area.height);
    }
}

// Each event is its kind, then the kind's own fields, then its frame last.
void Writer::Events(PackFieldWriter& out, const std::vector<Event>& events, Pool& pool)
{
    Count(out, events.size());
    for (const Event& event : events) {
        out.U32(event.kind);
        EventFields(out, event, pool);
        out.U32(event.frame);
    }
}

// Some kinds gain fields with the version. Kind 1 adds a group at 9 and an alternatives list at
// 13. Kinds 2 and 3 add trail A at 10, trail B at 11 and a life at 12.
void Writer::EventFields(PackFieldWriter& out, const Event& event, Pool& pool)
{
    switch (event.kind) {
    case 0:
        pool.Ref(out, event.areaA);
        pool.Ref(out, event.areaB);
        break;
    case 1:
        if (version_ >= 9)
            out.U32(event.group);
        out.U32(event.sound);
        if (version_ >= 13) {
            Values(out, event.alternatives);
        }
        pool.Ref(out, event.part);
        pool.Ref(out, event.bone);
        break;
    case 2:
    case 3:
        out.U32(event.effect);
        pool.Ref(out, event.followPart);
        pool.Ref(out, event.followBone);
        Vec(out, event.position);
        F32s(out, event.rotation.data(), 4);
        Vec(out, event.scale);
        pool.Ref(out, event.extra);
        if (version_ >= 10) {
            pool.Ref(out, event.trailAPart);
            pool.Ref(out, event.trailABone);
        }
        if (version_ >= 11) {
            pool.Ref(out, event.trailBPart);
            pool.Ref(out, event.trailBBone);
        }
        if (version_ >= 12)
            out.U32(event.life);
        break;
    case 4:
        pool.Ref(out, event.collGroup);
        out.U32(event.switchBits);
        break;
    case 5:
        out.U32(event.target);
        break;
    case 6:
        pool.Ref(out, event.part);
        pool.Ref(out, event.material);
        // The three switches are single bytes; the amplitudes, origins and scroll values are
        // floats and the periods are u32s.
        out.U8(event.waveOn);
        out.F32(event.waveAmplitudeU);
        out.F32(event.waveAmplitudeV);
        out.U8(event.waveScaledByHeight);
        out.F32(event.heightOriginU);
        out.F32(event.heightOriginV);
        out.U32(event.wavePeriodU);
        out.U32(event.wavePeriodV);
        out.U8(event.scrollOn);
        out.F32(event.scrollStepU);
        out.F32(event.scrollStepV);
        out.F32(event.scrollLimitU);
        out.F32(event.scrollLimitV);
        break;
    default:
        // An unknown kind is written bare, for the reader to refuse.
        break;
    }
}

// A part's pool covers only its shaders and is written right after its name. Its other names
// (material groups, maps, bones) are inline strings.
void Writer::PartRecord(PackFieldWriter& out, const Part& part)
{
    Pool pool = CollectPool([&](PackFieldWriter& to, Pool& into) { Shaders(to, part.shaders, into); });
    out.String(part.name);
    out.String(pool.Text());
    Values(out, part.colors);
    Values(out, part.texcoords);
    Records(out, part.matGroups, &Writer::MatGroupRecord);
    Maps(out, part.weightMaps);
    Maps(out, part.morphMaps);
    Bones(out, part.bones);
    Shaders(out, part.shaders, pool);
    // Runtime groups exist from version 2 on.
    if (version_ >= 2)
        RuntimeGroups(out, part.runtimeGroups);
}

void Writer::MatGroupRecord(PackFieldWriter& out, const MatGroup& group)
{
    NameField(out, group.materialName);
    out.U32(group.flags);
    NameField(out, group.textureName);
    out.U32(group.primitiveType);
    out.U32(group.primitiveCount);
    Values(out, group.indices);
    Values(out, group.corners);
    Values(out, group.positions);
    Values(out, group.normals);
    // The group pivot exists from version 8 on.
    if (version_ >= 8)
        Vec(out, group.pivot);
}

// Each entry names a material group and a corner in it and carries two vectors.
void Writer::Maps(PackFieldWriter& out, const std::vector<Map>& maps)
{
    Count(out, maps.size());
    for (const Map& map : maps) {
        NameField(out, map.name);
        Count(out, map.entries.size());
        for (const MapEntry& entry : map.entries) {
            out.U32(entry.matGroup);
            out.U32(entry.corner);
            Vec(out, entry.a);
            Vec(out, entry.b);
        }
    }
}

// Recursive, with each bone followed by its children's counted list, so the tree is stored in
// pre-order and nests as deep as the bones do.
void Writer::Bones(PackFieldWriter& out, const std::vector<Bone>& bones)
{
    Count(out, bones.size());
    for (const Bone& bone : bones) {
        NameField(out, bone.name);
        NameField(out, bone.weightMap);
        Vec(out, bone.pivot);
        Vec(out, bone.second);
        Bones(out, bone.children);
    }
}

void Writer::RuntimeGroups(PackFieldWriter& out, const std::vector<RuntimeGroup>& groups)
{
    Count(out, groups.size());
    for (const RuntimeGroup& group : groups) {
        out.U32(group.matGroup);
        Count(out, group.vertices.size());
        for (const Vertex& vertex : group.vertices) {
            Vec(out, vertex.position);
            F32s(out, vertex.weights.data(), 4);
            // The bone indices go out as one raw 4-byte block taken from the storage of the bones
            // array.
            out.Data(std::string_view(reinterpret_cast<const char*>(vertex.bones.data()), 4));
            Vec(out, vertex.normal);
            out.U32(vertex.color);
            out.F32(vertex.u);
            out.F32(vertex.v);
        }
        out.U32(group.maxBlend);
        // A count, then the index bytes as one block.
        Count(out, group.indexBytes.size());
        out.Data(std::string_view(reinterpret_cast<const char*>(group.indexBytes.data()), group.indexBytes.size()));
        out.U32(group.primitiveType);
        out.U32(group.primitiveCount);
        Values(out, group.palette);
    }
}

void Writer::PartGroupRecord(PackFieldWriter& out, const PartGroup& group)
{
    out.String(group.name);
    Count(out, group.entries.size());
    for (const PartInfo& entry : group.entries) {
        // Each entry gets its own pool, written between the entry's part number and its parent
        // fields.
        Pool pool = CollectPool([&](PackFieldWriter& to, Pool& into) { Shaders(to, entry.shaders, into); });
        out.U32(entry.part);
        out.String(pool.Text());
        out.U32(entry.parentPart);
        out.U32(entry.parentBone);
        Vec(out, entry.pivot);
        Shaders(out, entry.shaders, pool);
    }
}

void Writer::CollGroupRecord(PackFieldWriter& out, const CollGroup& group)
{
    out.String(group.name);
    out.String(group.second);
    out.U32(group.type);
    out.U32(group.flags);
    Count(out, group.spheres.size());
    for (const Sphere& sphere : group.spheres) {
        out.U32(sphere.part);
        out.U32(sphere.bone);
        Vec(out, sphere.centre);
        // In versions 5 and 6 the radius slot holds 12 filler bytes instead of a float.
        if (version_ == 5 || version_ == 6)
            Filler(out, 12);
        else
            out.F32(sphere.radius);
    }
}

void Writer::AnimRecord(PackFieldWriter& out, const Anim& anim)
{
    // Same collect-then-write pattern as the model header, here with the animation's own pool.
    const auto writeLists = [&](PackFieldWriter& to, Pool& pool) {
        Shaders(to, anim.shaders, pool);
        TexAreas(to, anim.texAreas, pool);
        Events(to, anim.events, pool);
    };
    Pool pool = CollectPool(writeLists);
    out.String(anim.name);
    out.String(pool.Text());
    out.U32(anim.flags);
    out.U32(anim.endFrame);
    out.U32(anim.loopFrame);
    out.U32(anim.partGroup);
    writeLists(out, pool);
    Count(out, anim.tracks.size());
    // Each track is a part and bone, a counted key list (frame, flags, position, rotation as four
    // floats, scale), then counted morph groups of frame and map pairs.
    for (const Track& track : anim.tracks) {
        out.U32(track.part);
        out.U32(track.bone);
        Count(out, track.keys.size());
        for (const Key& key : track.keys) {
            out.U32(key.frame);
            out.U32(key.flags);
            Vec(out, key.position);
            F32s(out, key.rotation.data(), 4);
            Vec(out, key.scale);
        }
        Count(out, track.morphGroups.size());
        for (const MorphGroup& group : track.morphGroups) {
            out.String(group.name);
            Count(out, group.morphs.size());
            for (const Morph& morph : group.morphs) {
                out.U32(morph.frame);
                out.U32(morph.map);
            }
        }
    }
}

// Made-up contents for the blocks that only older versions carry, shaped as
// the reader skips them.
void Writer::LegacyBlocks(PackFieldWriter& out)
{
    // legacyEntries sets the entry count of each legacy block alike.
    const std::uint32_t n = model_.legacyEntries;
    // The first block appears only up to version 3. Example: version 2 gets blocks one and three,
    // version 6 gets blocks two and three, and version 7 on gets none.
    if (version_ <= 3) {
        Count(out, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            out.U32(i);
            out.F32(0.5f);
            out.String("legacy");
            out.String("");
            U32s(out, std::array<std::uint32_t, 3>{1, 2, 3}.data(), 3);
            Filler(out, 12);
        }
    }
    if (version_ == 6) {
        Count(out, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            out.String("legacy");
            out.String("second");
            out.U32(i);
            // One sub-entry of each shape: kind 1 adds 12 bytes, 2 and 3 a
            // float, the others nothing.
            const std::uint32_t kinds[] = {0, 1, 2, 3};
            Count(out, std::size(kinds));
            for (std::uint32_t kind : kinds) {
                out.U32(kind);
                // Every sub-entry has 52 filler bytes (12 + 16 + 24) after its kind, before the
                // kind-dependent tail.
                Filler(out, 12 + 16 + 24);
                if (kind == 1)
                    Filler(out, 12);
                else if (kind == 2 || kind == 3)
                    out.F32(1.0f);
            }
        }
    }
    if (version_ <= 6) {
        Count(out, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            out.String("legacy");
            out.String("third");
            Count(out, 1);
            Filler(out, 316);
            // The tree sits between the first filler run and the second counted list.
            LegacyTree(out, model_.legacyTreeDepth);
            Count(out, 1);
            Filler(out, 304);
            Count(out, 2);
            Filler(out, 2 * 12);
        }
    }
}

// A tree of the given depth: one child per level.
void Writer::LegacyTree(PackFieldWriter& out, std::uint32_t depth)
{
    // Example: depth 2 writes count 1, {2, 0, 7}, count 1, {1, 0, 7}, count 0.
    Count(out, depth == 0 ? 0 : 1);
    if (depth == 0)
        return;
    U32s(out, std::array<std::uint32_t, 3>{depth, 0, 7}.data(), 3);
    LegacyTree(out, depth - 1);
}

void Writer::Filler(PackFieldWriter& out, std::size_t n)
{
    // Each byte is i * 37 + 11 cut to a char, giving 11, 48, 85 and so on, so filler changes with
    // its position.
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 37 + 11);
    out.Data(bytes);
}

} // namespace

std::string WriteModel(const Model& model, std::uint32_t version)
{
    // Versions above kLatestVersion are refused before anything is written.
    if (version > kLatestVersion)
        throw std::invalid_argument("l3do: version " + std::to_string(version) + " is above " +
                                    std::to_string(kLatestVersion));
    // A base of 0 would store a name at pool offset 0 just as an empty reference is stored.
    if (model.refBase == 0)
        throw std::invalid_argument("l3do: the reference base must not be 0");
    return Writer(model, version).Write();
}

void RewriteU32(std::string& file, std::size_t offset, std::uint32_t value)
{
    // The field writer is constructed with the file position, so its encoding of `value` is the
    // one for that position; its bytes then replace the four stored at `offset`.
    PackFieldWriter field(offset);
    field.U32(value);
    file.replace(offset, 4, field.Bytes());
}

} // namespace tools::l3do
