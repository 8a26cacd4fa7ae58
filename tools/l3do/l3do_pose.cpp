// l3do tool: a model's animation played on the fake graphics back end, printing every part's and bone's world matrix.

#include "tools/l3do/l3do_pose.h"

#include "base/lerr/lexcept_game.h"
#include "base/text/convert.h"
#include "model/instance/l3d_object_instance.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_renderer.h"
#include "tools/fatal_capture.h"
#include "tools/l3do/l3do_load.h"

#include <cstdio>

namespace tools::l3do {

namespace {

// Prints the label, then every element of the matrix row by row, all on one line.
void PrintMatrix(std::ostream& out, const std::string& label, const LMat& m)
{
    out << label;
    char number[32];
    for (const auto& row : m.m) {
        for (const float value : row) {
            // With %.6g each value keeps six significant digits and no trailing zeros, so 1 prints
            // as "1" and 0.5 as "0.5".
            std::snprintf(number, sizeof number, " %.6g", static_cast<double>(value));
            out << number;
        }
    }
    out << "\n";
}

// Walks depth first, so each bone's line comes before its children's lines, all prefixed with the
// owning part's name.
void PrintBones(std::ostream& out, const std::string& part, const L3D_PARTINST_BONE* bones, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        PrintMatrix(out, "bone " + part + "/" + text::sjisToUtf8(bones[i].bone->name), bones[i].motion.world);
        PrintBones(out, part, bones[i].children.Get(), bones[i].childCount);
    }
}

} // namespace

// Loads the model, creates an instance on a renderer without a display, selects the named
// animation and advances it one frame at a time. The state before the first step is never printed.
int PrintPoses(const std::string& path, const std::string& anim, std::uint32_t frames, std::ostream& out,
               std::ostream& err)
{
    const dbtl::rcptr<L3DObjectData> data = LoadModelFile(path, err);
    if (!data)
        return 1;
    // The capture outlives the try, so its message is still available in the catch when instance
    // creation, CreateAnim or frame stepping throws LExceptGame.
    FatalCapture capture;
    try {
        effect::HeadlessRenderer headless;
        dbtl::rcptr<L3DObjectInstance> instance;
        headless.Get().CreateObjectInstance(instance, data, L3D_OBJINST_LOADCONTEXT{});
        instance->SetAnim(instance->CreateAnim(text::utf8ToSjis(anim).c_str()), true);
        for (std::uint32_t frame = 1; frame <= frames; ++frame) {
            instance->ForwardAnimFrame();
            out << "frame " << frame << "\n";
            // Parts are printed in partTable order, each followed by its bone tree.
            for (L3DPartInstance* part : instance->partTable) {
                const std::string name = text::sjisToUtf8(part->data->name.Text());
                PrintMatrix(out, "part " + name, part->motion.world);
                PrintBones(out, name, part->bones.Get(), part->boneCount);
            }
        }
    } catch (const LExceptGame&) {
        err << "l3do: " << capture.Message() << "\n";
        return 1;
    }
    return 0;
}

} // namespace tools::l3do
