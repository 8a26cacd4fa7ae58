/*
 * Builds one fixed effect set: four drawn textures, eight images that pair a texture with a colour
 * and a blend kind, one cone model, and five effect roots. Each root's parts hold lists of
 * frame-stamped events, which At builds by turning the event name into its type through
 * effect::EventTypeFromName. The order of the roots in BuildEffects fixes their numbers, so it
 * must stay in step with EffectRoot in the header. Likewise the image list must stay in step with
 * the image constants, and the texture list with the Texture enum.
 */
#include "tools/modelgen/effects.h"

#include "tools/modelgen/mesh.h"

namespace tools::modelgen {

namespace {

using effect::Event;

// Shape numbers passed in IMAGE and IMAGE_SEQUENCE parameters: kBillboard for the sparks and halo,
// kCross3 for the dust, kTrail for the slash streak.
constexpr std::int32_t kCross3 = -3;
constexpr std::int32_t kBillboard = -4;
constexpr std::int32_t kTrail = -5;

// Textures of the definition.
enum Texture : std::uint32_t { kDotTexture, kRingTexture, kStreakTexture, kDustTexture };
// Images of the definition: a spark that cools over four images, then the
// others.
constexpr std::uint32_t kSparkFirst = 0;
constexpr std::uint32_t kSparkLast = 3;
constexpr std::uint32_t kRingImage = 4;
constexpr std::uint32_t kStreakImage = 5;
constexpr std::uint32_t kDustImage = 6;
constexpr std::uint32_t kAuraImage = 7;
// Blend kinds: alpha blend, additive, premultiplied.
constexpr std::uint32_t kBlendAlpha = 0;
constexpr std::uint32_t kBlendAdd = 1;
constexpr std::uint32_t kBlendPremultiplied = 2;

Event At(std::int32_t frame, const char* type, std::vector<double> params)
{
    Event event;
    event.frame = frame;
    // The result of the lookup is not checked, so every name used below must be one
    // EventTypeFromName knows.
    effect::EventTypeFromName(type, event.type);
    event.params = std::move(params);
    return event;
}

effect::Image MakeImage(std::uint32_t texture, std::array<float, 4> colour, std::uint32_t blend)
{
    effect::Image image;
    image.texture = texture;
    image.color = colour;
    image.blend = blend;
    return image;
}

effect::Model ConeModel()
{
    const Mesh cone = Cone(1, 1.5f, 12);
    effect::Model model;
    // Every cone vertex gets an opaque white colour and keeps the mesh's texture coordinates.
    for (const MeshVertex& vertex : cone.vertices)
        model.vertices.push_back({vertex.position, {1, 1, 1, 1}, {vertex.u, vertex.v}});
    model.indices = cone.indices;
    return model;
}

effect::Root HitSpark()
{
    effect::Root root;
    // Plays images 0 to 3 as a billboard sequence and spawns twice, with two parts pushed below.
    // From frame 1 it grows by 0.05 per axis and loses 0.07 alpha, and it ends at frame 15.
    root.rootPart.events = {
        At(0, "IMAGE_SEQUENCE", {kSparkFirst, kSparkLast, 3, kBillboard, 0}),
        At(0, "SCALE", {0.6, 0.6, 0.6}),
        At(0, "SPAWN", {0}),
        At(0, "SPAWN", {1}),
        At(1, "SCALE_ADD", {0.05, 0.05, 0.05}),
        At(1, "COLOR_ADD", {0, 0, 0, -0.07}),
        At(15, "END", {}),
    };
    // The direction mirrors the sideways step, so the two sparks move to opposite sides by 0.06
    // with the same 0.05 rise.
    for (const double direction : {1.0, -1.0}) {
        effect::Part spark;
        spark.events = {
            At(0, "IMAGE", {kSparkFirst, kBillboard, 1}),
            At(0, "SCALE", {0.2, 0.2, 0.2}),
            At(0, "MOVE_ADD", {0.06 * direction, 0.05, 0}),
            At(1, "COLOR_ADD", {0, -0.05, -0.1, -0.1}),
            At(10, "END", {}),
        };
        root.parts.push_back(std::move(spark));
    }
    return root;
}

effect::Root DustRing()
{
    effect::Root root;
    // Starts flattened at 0.5 by 0.3 by 0.5 and widens faster than it rises (0.06 against 0.01)
    // while losing alpha, until frame 25.
    root.rootPart.events = {
        At(0, "IMAGE", {kDustImage, kCross3, 0}),
        At(0, "SCALE", {0.5, 0.3, 0.5}),
        At(1, "SCALE_ADD", {0.06, 0.01, 0.06}),
        At(1, "COLOR_ADD", {0, 0, 0, -0.04}),
        At(25, "END", {}),
    };
    return root;
}

effect::Root SlashTrail()
{
    effect::Root root;
    // Follows its owner and ends when the owner lets it go.
    root.flags = EFFECT_FOLLOW | EFFECT_OWNED;
    root.rootPart.events = {
        At(0, "TRAIL", {8, 1}),
        At(0, "IMAGE", {kStreakImage, kTrail, 0}),
        At(30, "END", {}),
    };
    return root;
}

effect::Root SpinningAura()
{
    effect::Root root;
    root.flags = EFFECT_FOLLOW | EFFECT_OWNED;
    // The root and the halo both end their lists with JUMP at frame 60 rather than END.
    root.rootPart.events = {
        At(0, "IMAGE", {kAuraImage, 0, 0}),
        At(0, "SPAWN", {0}),
        At(1, "SPIN", {0, 1, 0, 6}),
        At(60, "JUMP", {1, -1}),
    };
    effect::Part halo;
    // The halo is flagged attached and placed 1.7 above the root.
    halo.flags = PART_ATTACHED;
    halo.events = {
        At(0, "IMAGE", {kRingImage, kBillboard, 1}),
        At(0, "MOVE", {0, 1.7, 0}),
        At(0, "SCALE", {1.2, 1.2, 1.2}),
        At(60, "JUMP", {1, -1}),
    };
    root.parts.push_back(std::move(halo));
    return root;
}

effect::Root SoundCue(std::uint32_t soundGroup, std::uint32_t sound)
{
    effect::Root root;
    root.rootPart.events = {
        At(0, "SOUND", {static_cast<double>(soundGroup), static_cast<double>(sound)}),
        At(1, "END", {}),
    };
    return root;
}

} // namespace

EffectSet BuildEffects(std::uint32_t soundGroup, std::uint32_t sound)
{
    EffectSet set;
    // Order matches the Texture enum: white dot, ring, streak, dusty dot.
    set.textures = {SoftDot(64, {255, 255, 255}), Ring(64, {140, 200, 255}), Streak(64, {255, 240, 200}),
                    SoftDot(64, {150, 130, 100})};
    // One zero entry per texture, keeping the two lists the same length.
    set.definition.textures.assign(set.textures.size(), 0);
    set.definition.images = {
        MakeImage(kDotTexture, {1, 1, 1, 1}, kBlendAdd),
        MakeImage(kDotTexture, {1, 0.9f, 0.6f, 1}, kBlendAdd),
        MakeImage(kDotTexture, {1, 0.6f, 0.2f, 1}, kBlendAdd),
        MakeImage(kDotTexture, {0.8f, 0.3f, 0.1f, 1}, kBlendAdd),
        MakeImage(kRingTexture, {1, 1, 1, 1}, kBlendAdd),
        MakeImage(kStreakTexture, {1, 1, 1, 1}, kBlendAdd),
        MakeImage(kDustTexture, {1, 1, 1, 0.8f}, kBlendAlpha),
        MakeImage(kRingTexture, {0.6f, 0.8f, 1, 0.7f}, kBlendPremultiplied),
    };
    set.definition.models = {ConeModel()};
    // The order gives the roots the numbers 0 to 4 of EffectRoot.
    set.effects.roots = {HitSpark(), DustRing(), SlashTrail(), SpinningAura(), SoundCue(soundGroup, sound)};
    return set;
}

} // namespace tools::modelgen
