#pragma once

// A small rigged model for instance tests, written by our model writer.
#include "tools/l3do/l3do_compile.h"
#include "tools/l3do/l3do_writer.h"

namespace instance_test {

using namespace tools::l3do;

// Part "Body": one triangle of material "skin" (texture coordinates (0, 0),
// (0.5, 0), (0.25, 0.1); heights 0, 0, 2), morph map "smile" moving corner 1,
// bones root (pivot (0, 1, 0)) with child arm (pivot (1, 1, 0)) and tail.
// Part "Head" without geometry. Part group "all": Body at the root, Head
// from Body's arm. Collision groups "fixed" (type 1, sphere (0, 1, 0) r 1)
// and "hand" (type 3, on the arm, r 0.5). Animation "Walk" (part group 1,
// end 20, Body moving x 0 -> 10 over frames 0 to 10) and "Still" (no part
// group). Every part and bone has a track in every animation.
inline Model Rig()
{
    Model model;
    model.name = "rig";
    Part body;
    body.name = "Body";
    body.colors = {0xFFFFFFFF};
    body.texcoords = {{0, 0}, {0.5f, 0}, {0.25f, 0.1f}};
    MatGroup group;
    group.materialName = "skin";
    group.textureName = "body.png";
    group.primitiveCount = 1;
    group.indices = {0, 1, 2};
    group.corners = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 2}};
    group.positions = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    group.normals = {{0, 1, 0}};
    body.matGroups = {group};
    body.morphMaps = {{"smile", {{0, 1, {1, 1, 1}, {0, 0, 1}}}}};
    Bone root{"root", "", {0, 1, 0}, {}, {}};
    root.children = {Bone{"arm", "", {1, 1, 0}, {}, {}}};
    body.bones = {root, Bone{"tail", "", {0, -1, 0}, {}, {}}};
    Part head;
    head.name = "Head";
    model.parts = {body, head};
    CompileRuntimeGroups(model);
    model.partGroups = {{"all", {{1, 0, 0, {}, {}}, {2, 1, 2, {}, {}}}}};
    model.collGroups = {{"fixed", "", 1, 1, {{0, 0, {0, 1, 0}, 1}}}, {"hand", "", 3, 1, {{1, 2, {0, 0, 0}, 0.5f}}}};
    Anim walk;
    walk.name = "Walk";
    walk.endFrame = 20;
    walk.partGroup = 1;
    walk.tracks = {{1, 0, {{0, 0, {0, 0, 0}}, {10, 0, {10, 0, 0}}}, {}}, {1, 1, {}, {}}, {1, 2, {}, {}},
                   {1, 3, {}, {}}, {2, 0, {}, {}}};
    Anim still = walk;
    still.name = "Still";
    still.partGroup = 0;
    model.anims = {walk, still};
    return model;
}

} // namespace instance_test
