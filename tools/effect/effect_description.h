#pragma once

#include "model/effect/l3d_effect_data.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the effect writer writes: an effect definition file ("EFSD") and an
// effect file ("EFDT"). Every field is written as given, so a description
// may be invalid on purpose (magic, version, event types and parameters,
// image and model numbers, indices); the JSON front end checks only its own
// syntax and the parameter count of the known event types.
namespace tools::effect {

constexpr std::uint32_t kDefinitionMagic = L3D_EFFECT_PROP_MAGIC;
constexpr std::uint32_t kEffectMagic = L3D_EFFECT_DATA_MAGIC;
constexpr std::uint32_t kEventTypeCount = EFFECT_EVENT_TYPE_COUNT;

struct Image {
    std::uint32_t texture = 0;
    // Left, top, right, bottom.
    std::array<float, 4> area{0, 0, 1, 1};
    std::array<float, 2> pivot{0.5f, 0.5f};
    std::array<float, 2> unused{0, 0};
    std::array<float, 4> color{1, 1, 1, 1};
    std::uint32_t blend = 0;
};

struct ModelVertex {
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 2> uv{0, 0};
};

struct Model {
    std::vector<ModelVertex> vertices;
    // Stored as 32 bits; the reader keeps the low 16.
    std::vector<std::uint32_t> indices;
};

struct Definition {
    std::uint32_t magic = kDefinitionMagic;
    std::uint32_t version = L3D_EFFECT_PROP_VERSION;
    // One mipmap flag per texture.
    std::vector<std::uint8_t> textures;
    std::vector<Image> images;
    std::vector<Model> models;
};

struct Event {
    std::int32_t frame = 0;
    std::uint32_t type = 0;
    // In file order: whole numbers in the integer slots of the type, floats
    // (angles in degrees) in the others.
    std::vector<double> params;
};

struct Part {
    std::uint32_t flags = 0;
    std::vector<Event> events;
};

struct Root {
    std::uint32_t flags = 0;
    Part rootPart;
    std::vector<Part> parts;
};

struct EffectFile {
    std::uint32_t magic = kEffectMagic;
    std::uint32_t version = L3D_EFFECT_DATA_VERSION;
    std::vector<Root> roots;
};

// The parameter count of a known event type.
std::uint32_t EventParamCount(std::uint32_t type);
// True when slot `slot` of the type holds an integer.
bool IsIntegerSlot(std::uint32_t type, std::uint32_t slot);
// The type's name without its prefix ("IMAGE_SEQUENCE"); empty when unknown.
std::string EventTypeName(std::uint32_t type);
// The type of a name; false when there is none.
bool EventTypeFromName(const std::string& name, std::uint32_t& type);

} // namespace tools::effect
