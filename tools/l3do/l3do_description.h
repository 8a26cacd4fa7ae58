#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A model as the "L3DO" writer takes it: the records of a model file with
// names as texts (Shift-JIS) and numbers 1-based as the file stores them.
// The writer builds each record's string pool from the names its lists use.
// Nothing here is checked: a description may hold what the reader must
// refuse, so damaged files can be written on purpose.
namespace tools::l3do {

using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;
using Block = std::array<std::uint32_t, 4>;

struct ShaderOption {
    std::uint32_t kind = 0;
    Block blockA{}; // kinds 0 to 2
    Block blockB{};
    std::string texture1; // kinds 1 to 5 (the one texture of kinds 1 to 3)
    float float1 = 0;
    std::string texture2; // kinds 4 and 5
    float float2 = 0;
    std::array<std::uint32_t, 3> fur{}; // kinds 2 and 5
    std::string partFilter;
    std::string materialFilter;
    std::uint32_t flag = 0; // a byte up to version 2
    float value = 0;
    Block block{};
};

struct TexArea {
    std::string name;
    std::string part;
    std::string material;
    std::string texture;
    float originU = 0;
    float originV = 0;
    float width = 0;
    float height = 0;
};

// One event; the fields of its kind are written, the others ignored.
struct Event {
    std::uint32_t kind = 0;
    std::uint32_t frame = 0;
    std::string areaA; // 0
    std::string areaB;
    std::uint32_t group = 0; // 1, from version 9
    std::uint32_t sound = 0;
    std::vector<std::uint32_t> alternatives; // 1, from version 13
    std::string part;                        // 1 (source), 6
    std::string bone;                        // 1 (source)
    std::uint32_t effect = 0;                // 2, 3
    std::string followPart;
    std::string followBone;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{};
    std::string extra;
    std::string trailAPart; // from version 10
    std::string trailABone;
    std::string trailBPart; // from version 11
    std::string trailBBone;
    std::uint32_t life = 0xFFFFFFFF; // from version 12
    std::string collGroup;           // 4
    std::uint32_t switchBits = 0;
    std::uint32_t target = 0; // 5
    std::string material;     // 6
    std::uint8_t waveOn = 0;
    float waveAmplitudeU = 0;
    float waveAmplitudeV = 0;
    std::uint8_t waveScaledByHeight = 0;
    float heightOriginU = 0;
    float heightOriginV = 0;
    std::uint32_t wavePeriodU = 0;
    std::uint32_t wavePeriodV = 0;
    std::uint8_t scrollOn = 0;
    float scrollStepU = 0;
    float scrollStepV = 0;
    float scrollLimitU = 0;
    float scrollLimitV = 0;
};

struct MatGroup {
    std::string materialName;
    std::uint32_t flags = 0;
    std::string textureName;
    std::uint32_t primitiveType = 4;
    std::uint32_t primitiveCount = 0;
    std::vector<std::uint32_t> indices;
    std::vector<std::array<std::uint32_t, 4>> corners; // position, normal, colour, texture coordinate
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    Vec3 pivot{}; // from version 8
};

struct MapEntry {
    std::uint32_t matGroup = 0;
    std::uint32_t corner = 0;
    Vec3 a{};
    Vec3 b{};
};

struct Map {
    std::string name;
    std::vector<MapEntry> entries;
};

struct Bone {
    std::string name;
    std::string weightMap;
    Vec3 pivot{};
    Vec3 second{};
    std::vector<Bone> children;
};

struct Vertex {
    Vec3 position{};
    std::array<float, 4> weights{};
    std::array<std::uint8_t, 4> bones{};
    Vec3 normal{};
    std::uint32_t color = 0;
    float u = 0;
    float v = 0;
};

struct RuntimeGroup {
    std::uint32_t matGroup = 0; // 0-based
    std::vector<Vertex> vertices;
    std::uint32_t maxBlend = 0;
    std::vector<std::uint8_t> indexBytes; // 16-bit little-endian indices
    std::uint32_t primitiveType = 4;
    std::uint32_t primitiveCount = 0;
    std::vector<std::uint32_t> palette;
};

struct Part {
    std::string name;
    std::vector<std::uint32_t> colors;
    std::vector<std::array<float, 2>> texcoords;
    std::vector<MatGroup> matGroups;
    std::vector<Map> weightMaps;
    std::vector<Map> morphMaps;
    std::vector<Bone> bones;
    std::vector<ShaderOption> shaders;
    std::vector<RuntimeGroup> runtimeGroups; // from version 2; none: compiled on first use
};

struct PartInfo {
    std::uint32_t part = 0;
    std::uint32_t parentPart = 0;
    std::uint32_t parentBone = 0;
    Vec3 pivot{};
    std::vector<ShaderOption> shaders;
};

struct PartGroup {
    std::string name;
    std::vector<PartInfo> entries;
};

struct Sphere {
    std::uint32_t part = 0;
    std::uint32_t bone = 0;
    Vec3 centre{};
    float radius = 0; // not stored in versions 5 and 6
};

struct CollGroup {
    std::string name;
    std::string second;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    std::vector<Sphere> spheres;
};

struct Key {
    std::uint32_t frame = 0;
    std::uint32_t flags = 0;
    Vec3 position{};
    Quat rotation{0, 0, 0, 1};
    Vec3 scale{1, 1, 1};
};

struct Morph {
    std::uint32_t frame = 0;
    std::uint32_t map = 0;
};

struct MorphGroup {
    std::string name;
    std::vector<Morph> morphs;
};

struct Track {
    std::uint32_t part = 0;
    std::uint32_t bone = 0;
    std::vector<Key> keys;
    std::vector<MorphGroup> morphGroups;
};

struct Anim {
    std::string name;
    std::uint32_t flags = 0;
    std::uint32_t endFrame = 0;
    std::uint32_t loopFrame = 0;
    std::uint32_t partGroup = 0;
    std::vector<ShaderOption> shaders;
    std::vector<TexArea> texAreas;
    std::vector<Event> events;
    std::vector<Track> tracks;
};

struct Model {
    std::string name;
    // Stored pool addresses start here, as a modelling tool's memory would.
    std::uint32_t refBase = 0x10000;
    std::uint32_t headerWord = 0; // version 0
    std::vector<ShaderOption> shaders;
    std::vector<TexArea> texAreas;
    std::vector<Event> events;
    std::vector<Part> parts;
    std::vector<PartGroup> partGroups;
    std::vector<CollGroup> collGroups; // from version 4
    std::vector<Anim> anims;
    // Entries of each legacy block of versions 0 to 6, made up by the writer,
    // and the depth of the tree in each entry of the third block.
    std::uint32_t legacyEntries = 1;
    std::uint32_t legacyTreeDepth = 2;
};

} // namespace tools::l3do
