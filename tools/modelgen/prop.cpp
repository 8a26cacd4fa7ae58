// modelgen tool: the prop model (an octahedron or a coin) with its collision sphere and animations.

#include "tools/modelgen/prop.h"

#include <stdexcept>

namespace tools::modelgen {

namespace {

// A key that turns about y by `degrees`, with a uniform scale and no translation.
l3do::Key ScaledKey(std::uint32_t frame, float degrees, float scale, bool cubic)
{
    l3do::Key key = MakeKey(frame, AxisAngle({0, 1, 0}, degrees), {0, 0, 0}, cubic);
    key.scale = {scale, scale, scale};
    return key;
}

l3do::Anim PropAnim(const AnimRequest& request)
{
    // Every preset makes one track on part 1 in part group 1, and the preset sets the frames and
    // keys.
    l3do::Anim anim;
    anim.name = request.name;
    anim.partGroup = 1;
    l3do::Track track;
    track.part = 1;
    if (request.preset == "spin") {
        anim.endFrame = 60;
        anim.loopFrame = 0;
        // Keys at frames 0, 20, 40 and 60 turn 0, 120, 240 and 360 degrees, so the 60-frame loop
        // makes one full turn.
        for (std::uint32_t step = 0; step <= 3; ++step)
            track.keys.push_back(ScaledKey(step * 20, 120.0f * static_cast<float>(step), 1, false));
    } else if (request.preset == "shrink") {
        anim.endFrame = 20;
        anim.loopFrame = 20;
        // Over 20 frames the prop eases from full size down to 0.05 while turning 90 degrees, then
        // holds because the loop frame equals the end frame.
        track.keys = {ScaledKey(0, 0, 1, true), ScaledKey(20, 90, 0.05f, false)};
    } else if (request.preset == "burst") {
        anim.endFrame = 12;
        anim.loopFrame = 12;
        // The prop swells to 1.8 by frame 4 and then eases down to 0.1 by frame 12.
        track.keys = {ScaledKey(0, 0, 1, false), ScaledKey(4, 60, 1.8f, true), ScaledKey(12, 120, 0.1f, false)};
    } else if (request.preset == "still") {
        anim.endFrame = 1;
        anim.loopFrame = 1;
        track.keys = {ScaledKey(0, 0, 1, false)};
    } else {
        throw std::invalid_argument("no prop preset \"" + request.preset + "\"");
    }
    anim.tracks.push_back(std::move(track));
    return anim;
}

} // namespace

Generated BuildProp(const PropOptions& options)
{
    // Written as !(radius > 0) so that NaN is rejected as well.
    if (!(options.radius > 0))
        throw std::invalid_argument("a prop's radius must be above 0");
    Mesh mesh;
    if (options.shape == "octahedron")
        mesh = Octahedron(options.radius);
    else if (options.shape == "coin")
        mesh = Coin(options.radius, options.radius * 0.2f, 16);
    else
        throw std::invalid_argument("no prop shape \"" + options.shape + "\"");
    Generated out;
    l3do::Model& model = out.model;
    model.name = options.name;
    const std::string texture = options.name + "_skin";
    // Half the colour gives the gradient's lower end; the default 250,220,80 gives 125,110,40.
    const Rgb dark{static_cast<std::uint8_t>(options.colour[0] / 2), static_cast<std::uint8_t>(options.colour[1] / 2),
                   static_cast<std::uint8_t>(options.colour[2] / 2)};
    out.textures.emplace_back(texture, Gradient(32, options.colour, dark));
    l3do::Part part = NamedPart("prop");
    AddMaterialGroup(part, "prop", texture, mesh);
    model.parts.push_back(std::move(part));
    model.partGroups.push_back({"prop", {{1, 0, 0, {0, 0, 0}, {}}}});
    // The attack sphere sits at the part's origin with the same radius as the shape.
    model.collGroups.push_back({"attack", "", 4, 1, {{1, 0, {0, 0, 0}, options.radius}}});
    std::vector<AnimRequest> requests = options.anims;
    // An empty request list gives the four default animations, in this order.
    if (requests.empty())
        requests = {{"normal", "spin"}, {"fadeout", "shrink"}, {"hit", "burst"}, {"erase", "still"}};
    for (const AnimRequest& request : requests)
        model.anims.push_back(PropAnim(request));
    return out;
}

} // namespace tools::modelgen
