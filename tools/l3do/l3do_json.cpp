/*
 * Converts JSON text into the Model description through one recursive template, Read, that
 * dispatches on the field's type. Texts become Shift-JIS, numbers are taken through the library,
 * std::vector is sized to the JSON array, std::array must match its length exactly, and any other
 * type is read as an object by the ReadRecord overload for that struct. Each ReadRecord calls Get
 * once per field, and Get touches only fields whose key is present. A library type error is
 * rethrown by the innermost Get with that key's name, while shape errors thrown by Read pass up
 * without a key.
 */
#include "tools/l3do/l3do_json.h"

#include "base/text/convert.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <type_traits>

namespace tools::l3do {

namespace {

using nlohmann::json;

// These traits let Read tell growable lists from fixed-size tuples at compile time.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Declared ahead because Get calls Read; Read's definition comes after every ReadRecord overload
// so its object branch can find them all.
template <class T>
void Read(const json& value, T& field);

// Reads the key into the field when the object has it.
template <class T>
void Get(const json& object, const char* key, T& field)
{
    const auto at = object.find(key);
    if (at == object.end())
        return;
    // Only json::exception is caught here. For example, "width": "ten" fails in get<float>() and
    // becomes "\"width\": " followed by the library's message.
    try {
        Read(*at, field);
    } catch (const json::exception& error) {
        throw std::runtime_error(std::string("\"") + key + "\": " + error.what());
    }
}

// Every key present is read whatever the kind is, so fields that belong to other kinds are still
// stored.
void ReadRecord(const json& j, ShaderOption& o)
{
    Get(j, "kind", o.kind);
    Get(j, "blockA", o.blockA);
    Get(j, "blockB", o.blockB);
    Get(j, "texture1", o.texture1);
    Get(j, "float1", o.float1);
    Get(j, "texture2", o.texture2);
    Get(j, "float2", o.float2);
    Get(j, "fur", o.fur);
    Get(j, "partFilter", o.partFilter);
    Get(j, "materialFilter", o.materialFilter);
    Get(j, "flag", o.flag);
    Get(j, "value", o.value);
    Get(j, "block", o.block);
}

void ReadRecord(const json& j, TexArea& a)
{
    Get(j, "name", a.name);
    Get(j, "part", a.part);
    Get(j, "material", a.material);
    Get(j, "texture", a.texture);
    Get(j, "originU", a.originU);
    Get(j, "originV", a.originV);
    Get(j, "width", a.width);
    Get(j, "height", a.height);
}

// Keys of any kind are accepted on any event; none is refused for not matching the event's kind.
void ReadRecord(const json& j, Event& e)
{
    Get(j, "kind", e.kind);
    Get(j, "frame", e.frame);
    Get(j, "areaA", e.areaA);
    Get(j, "areaB", e.areaB);
    Get(j, "group", e.group);
    Get(j, "sound", e.sound);
    Get(j, "alternatives", e.alternatives);
    Get(j, "part", e.part);
    Get(j, "bone", e.bone);
    Get(j, "effect", e.effect);
    Get(j, "followPart", e.followPart);
    Get(j, "followBone", e.followBone);
    Get(j, "position", e.position);
    Get(j, "rotation", e.rotation);
    Get(j, "scale", e.scale);
    Get(j, "extra", e.extra);
    Get(j, "trailAPart", e.trailAPart);
    Get(j, "trailABone", e.trailABone);
    Get(j, "trailBPart", e.trailBPart);
    Get(j, "trailBBone", e.trailBBone);
    Get(j, "life", e.life);
    Get(j, "collGroup", e.collGroup);
    Get(j, "switchBits", e.switchBits);
    Get(j, "target", e.target);
    Get(j, "material", e.material);
    Get(j, "waveOn", e.waveOn);
    Get(j, "waveAmplitudeU", e.waveAmplitudeU);
    Get(j, "waveAmplitudeV", e.waveAmplitudeV);
    Get(j, "waveScaledByHeight", e.waveScaledByHeight);
    Get(j, "heightOriginU", e.heightOriginU);
    Get(j, "heightOriginV", e.heightOriginV);
    Get(j, "wavePeriodU", e.wavePeriodU);
    Get(j, "wavePeriodV", e.wavePeriodV);
    Get(j, "scrollOn", e.scrollOn);
    Get(j, "scrollStepU", e.scrollStepU);
    Get(j, "scrollStepV", e.scrollStepV);
    Get(j, "scrollLimitU", e.scrollLimitU);
    Get(j, "scrollLimitV", e.scrollLimitV);
}

void ReadRecord(const json& j, MatGroup& g)
{
    Get(j, "materialName", g.materialName);
    Get(j, "flags", g.flags);
    Get(j, "textureName", g.textureName);
    Get(j, "primitiveType", g.primitiveType);
    Get(j, "primitiveCount", g.primitiveCount);
    Get(j, "indices", g.indices);
    Get(j, "corners", g.corners);
    Get(j, "positions", g.positions);
    Get(j, "normals", g.normals);
    Get(j, "pivot", g.pivot);
}

void ReadRecord(const json& j, MapEntry& e)
{
    Get(j, "matGroup", e.matGroup);
    Get(j, "corner", e.corner);
    Get(j, "a", e.a);
    Get(j, "b", e.b);
}

void ReadRecord(const json& j, Map& m)
{
    Get(j, "name", m.name);
    Get(j, "entries", m.entries);
}

// Children go through Read's vector branch back into this overload, so a bone tree of any depth is
// read.
void ReadRecord(const json& j, Bone& b)
{
    Get(j, "name", b.name);
    Get(j, "weightMap", b.weightMap);
    Get(j, "pivot", b.pivot);
    Get(j, "second", b.second);
    Get(j, "children", b.children);
}

void ReadRecord(const json& j, Vertex& v)
{
    Get(j, "position", v.position);
    Get(j, "weights", v.weights);
    Get(j, "bones", v.bones);
    Get(j, "normal", v.normal);
    Get(j, "color", v.color);
    Get(j, "u", v.u);
    Get(j, "v", v.v);
}

// indexBytes is read as a plain array of byte numbers, one per byte, not as 16-bit indices.
void ReadRecord(const json& j, RuntimeGroup& g)
{
    Get(j, "matGroup", g.matGroup);
    Get(j, "vertices", g.vertices);
    Get(j, "maxBlend", g.maxBlend);
    Get(j, "indexBytes", g.indexBytes);
    Get(j, "primitiveType", g.primitiveType);
    Get(j, "primitiveCount", g.primitiveCount);
    Get(j, "palette", g.palette);
}

void ReadRecord(const json& j, Part& p)
{
    Get(j, "name", p.name);
    Get(j, "colors", p.colors);
    Get(j, "texcoords", p.texcoords);
    Get(j, "matGroups", p.matGroups);
    Get(j, "weightMaps", p.weightMaps);
    Get(j, "morphMaps", p.morphMaps);
    Get(j, "bones", p.bones);
    Get(j, "shaders", p.shaders);
    Get(j, "runtimeGroups", p.runtimeGroups);
}

void ReadRecord(const json& j, PartInfo& e)
{
    Get(j, "part", e.part);
    Get(j, "parentPart", e.parentPart);
    Get(j, "parentBone", e.parentBone);
    Get(j, "pivot", e.pivot);
    Get(j, "shaders", e.shaders);
}

void ReadRecord(const json& j, PartGroup& g)
{
    Get(j, "name", g.name);
    Get(j, "entries", g.entries);
}

void ReadRecord(const json& j, Sphere& s)
{
    Get(j, "part", s.part);
    Get(j, "bone", s.bone);
    Get(j, "centre", s.centre);
    Get(j, "radius", s.radius);
}

void ReadRecord(const json& j, CollGroup& g)
{
    Get(j, "name", g.name);
    Get(j, "second", g.second);
    Get(j, "type", g.type);
    Get(j, "flags", g.flags);
    Get(j, "spheres", g.spheres);
}

void ReadRecord(const json& j, Key& k)
{
    Get(j, "frame", k.frame);
    Get(j, "flags", k.flags);
    Get(j, "position", k.position);
    Get(j, "rotation", k.rotation);
    Get(j, "scale", k.scale);
}

void ReadRecord(const json& j, Morph& m)
{
    Get(j, "frame", m.frame);
    Get(j, "map", m.map);
}

void ReadRecord(const json& j, MorphGroup& g)
{
    Get(j, "name", g.name);
    Get(j, "morphs", g.morphs);
}

void ReadRecord(const json& j, Track& t)
{
    Get(j, "part", t.part);
    Get(j, "bone", t.bone);
    Get(j, "keys", t.keys);
    Get(j, "morphGroups", t.morphGroups);
}

void ReadRecord(const json& j, Anim& a)
{
    Get(j, "name", a.name);
    Get(j, "flags", a.flags);
    Get(j, "endFrame", a.endFrame);
    Get(j, "loopFrame", a.loopFrame);
    Get(j, "partGroup", a.partGroup);
    Get(j, "shaders", a.shaders);
    Get(j, "texAreas", a.texAreas);
    Get(j, "events", a.events);
    Get(j, "tracks", a.tracks);
}

void ReadRecord(const json& j, Model& m)
{
    Get(j, "name", m.name);
    Get(j, "refBase", m.refBase);
    Get(j, "headerWord", m.headerWord);
    Get(j, "shaders", m.shaders);
    Get(j, "texAreas", m.texAreas);
    Get(j, "events", m.events);
    Get(j, "parts", m.parts);
    Get(j, "partGroups", m.partGroups);
    Get(j, "collGroups", m.collGroups);
    Get(j, "anims", m.anims);
    Get(j, "legacyEntries", m.legacyEntries);
    Get(j, "legacyTreeDepth", m.legacyTreeDepth);
}

template <class T>
void Read(const json& value, T& field)
{
    // A non-string value makes get<std::string> throw json::exception, which the enclosing Get
    // names.
    if constexpr (std::is_same_v<T, std::string>) {
        field = text::utf8ToSjis(value.get<std::string>());
    } else if constexpr (std::is_arithmetic_v<T>) {
        field = value.get<T>();
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array())
            throw std::runtime_error("an array is expected");
        // Resizing first gives each element its default before only its given keys are read. For
        // example, [{}, {}] yields two default entries.
        field.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            Read(value[i], field[i]);
    } else if constexpr (IsArray<T>::value) {
        // A fixed array must match its length exactly: "position": [1, 2] for a Vec3 fails with
        // "an array of 3 numbers is expected".
        if (!value.is_array() || value.size() != field.size())
            throw std::runtime_error("an array of " + std::to_string(field.size()) + " numbers is expected");
        for (std::size_t i = 0; i < field.size(); ++i)
            Read(value[i], field[i]);
    } else {
        // Any type that is not text, number, vector or array is a struct and must come as a JSON
        // object.
        if (!value.is_object())
            throw std::runtime_error("an object is expected");
        ReadRecord(value, field);
    }
}

} // namespace

// A parse error, or a library error not caught by a Get, such as a wrong type for the top-level
// value, becomes std::runtime_error. Runtime errors thrown by Read and Get pass through unchanged.
Model ModelFromJson(const std::string& text)
{
    Model model;
    try {
        Read(json::parse(text), model);
    } catch (const json::exception& error) {
        throw std::runtime_error(error.what());
    }
    return model;
}

} // namespace tools::l3do
