/*
 * Builds the stage model: four textures named after the model, four parts (a floor grid, four
 * walls, a sky dome and a cone prop) in one part group, and one "start" animation. That animation
 * turns the prop and starts the sky's texture animation. Parts are numbered from 1 in the order
 * they are stored in model.parts, which both the part group and the animation track depend on.
 */
#include "tools/modelgen/stage.h"

#include <stdexcept>
#include <string>

namespace tools::modelgen {

namespace {

// Must match the prop's place in model.parts, which is fourth.
constexpr std::uint32_t kPropPart = 4;
constexpr std::uint32_t kStartFrames = 180;
constexpr std::uint32_t kMostCells = 255;

l3do::Event SkyAnimation()
{
    l3do::Event event;
    // Kind 6 is a texture animation on the sky part's "sky" material, with both its wave and
    // scroll switched on.
    event.kind = 6;
    event.frame = 0;
    event.part = "sky";
    event.material = "sky";
    event.waveOn = 1;
    event.waveAmplitudeV = 0.01f;
    event.wavePeriodU = 120;
    event.wavePeriodV = 120;
    event.scrollOn = 1;
    event.scrollStepU = 0.002f;
    event.scrollLimitU = 2;
    event.scrollLimitV = 1;
    return event;
}

} // namespace

Generated BuildStage(const StageOptions& options)
{
    // The !(x > 0) form also rejects NaN sizes and heights.
    if (!(options.size > 0) || !(options.wallHeight > 0) || options.cells == 0)
        throw std::invalid_argument("a stage needs a size, cells and a wall height above 0");
    // A material group's vertices are drawn through 16-bit indices.
    if (options.cells > kMostCells)
        throw std::invalid_argument("a stage's floor has at most " + std::to_string(kMostCells) + " cells a side");
    Generated out;
    l3do::Model& model = out.model;
    model.name = options.name;
    const std::string floorTexture = options.name + "_floor";
    const std::string wallTexture = options.name + "_wall";
    const std::string skyTexture = options.name + "_sky";
    const std::string propTexture = options.name + "_prop";
    out.textures.emplace_back(floorTexture, Checks(64, 2, {170, 170, 160}, {110, 120, 110}));
    out.textures.emplace_back(wallTexture, Gradient(64, {150, 140, 120}, {80, 70, 60}));
    out.textures.emplace_back(skyTexture, Gradient(64, {70, 110, 200}, {200, 220, 240}));
    out.textures.emplace_back(propTexture, Checks(32, 4, {220, 200, 60}, {60, 60, 60}));

    // Half the side sets the walls' distance from the centre and where the prop stands.
    const float half = options.size / 2;
    l3do::Part floor = NamedPart("floor");
    AddMaterialGroup(floor, "floor", floorTexture, Grid(options.size, options.cells));
    l3do::Part wall = NamedPart("wall");
    Mesh walls;
    for (std::uint32_t side = 0; side < 4; ++side)
        walls.Append(Wall(options.size, options.wallHeight, half, side));
    AddMaterialGroup(wall, "wall", wallTexture, walls);
    l3do::Part sky = NamedPart("sky");
    AddMaterialGroup(sky, "sky", skyTexture, Dome(options.size * 2, 16, 6));
    l3do::Part prop = NamedPart("prop");
    // The prop stands 70% of the way from the centre to the +x,+z corner; a size of 20 puts it at
    // (7, 0, 7).
    const Vec3 propAt{half * 0.7f, 0, half * 0.7f};
    // The cone's radius is 4% of the floor's side and its height is half the wall height, with 8
    // sides.
    Mesh cone = Cone(options.size * 0.04f, options.wallHeight * 0.5f, 8);
    Translate(cone, propAt);
    AddMaterialGroup(prop, "prop", propTexture, cone);
    model.parts = {std::move(floor), std::move(wall), std::move(sky), std::move(prop)};

    l3do::PartGroup group{"stage", {}};
    // Floor, wall and sky go in with no offset, and the prop's entry carries propAt.
    for (std::uint32_t part = 1; part <= 3; ++part)
        group.entries.push_back({part, 0, 0, {0, 0, 0}, {}});
    group.entries.push_back({kPropPart, 0, 0, propAt, {}});
    model.partGroups.push_back(std::move(group));

    l3do::Anim start;
    start.name = "start";
    start.endFrame = kStartFrames;
    start.loopFrame = 0;
    start.partGroup = 1;
    l3do::Track turn;
    turn.part = kPropPart;
    // With 180 frames the keys land at 0, 60, 120 and 180 and turn 0, 120, 240 and 360 degrees,
    // one full turn per loop. The integer division comes out exact for these values.
    for (std::uint32_t step = 0; step <= 3; ++step)
        turn.keys.push_back(MakeKey(step * kStartFrames / 3, AxisAngle({0, 1, 0}, 120.0f * static_cast<float>(step))));
    start.tracks.push_back(std::move(turn));
    start.events.push_back(SkyAnimation());
    model.anims.push_back(std::move(start));
    return out;
}

} // namespace tools::modelgen
