// l3do tool: its command line (build, info, pose) and the record counts that info prints.

#include "tools/l3do/l3do_command.h"

#include "base/lerr/lerr.h"
#include "base/text/convert.h"
#include "model/data/l3d_objectdata.h"
#include "tools/fatal_capture.h"
#include "tools/file_output.h"
#include "tools/l3do/l3do_compile.h"
#include "tools/l3do/l3do_json.h"
#include "tools/l3do/l3do_load.h"
#include "tools/l3do/l3do_pose.h"
#include "tools/l3do/l3do_writer.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tools {

namespace {

// This usage text goes to err with exit code 2 when the arguments match no command form, and after
// any unknown or misplaced build option.
constexpr char kL3doUsage[] = "usage: l3do build DESC.json -o OUT.dgo [--version N] [--compile]\n"
                          "       l3do info FILE\n"
                          "       l3do pose FILE ANIM FRAMES\n";

// Reads the file in binary so the JSON bytes reach the parser unchanged. It returns false when the
// file cannot be opened or when the read ends with a stream error.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    bytes = contents.str();
    return !in.bad();
}

// Accepts only a whole decimal number that fits in 32 bits: "13" gives 13, while "13x", "-1", ""
// and "4294967296" fail, because from_chars either reports an error or stops before the end.
bool ParseU32(const std::string& text, std::uint32_t& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// Build arguments may come in any order after "build", which is index 0 and is skipped. The steps
// are: read the JSON, convert it, optionally compile runtime groups, then write the file
// atomically. Usage errors and a bad --version return 2; any failure in the later steps returns 1.
int Build(const std::vector<std::string>& arguments, std::ostream& err)
{
    std::string description;
    std::string output;
    std::uint32_t version = l3do::kLatestVersion;
    bool compile = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An "-o" or "--version" with no following value starts with '-', so it falls to the final
        // branch and prints usage.
        if (argument == "-o" && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (argument == "--version" && i + 1 < arguments.size()) {
            // A value that is not a number, or one above kLatestVersion, ends here with exit code
            // 2 before any file is touched.
            if (!ParseU32(arguments[++i], version) || version > l3do::kLatestVersion) {
                err << "l3do: --version takes 0 to " << l3do::kLatestVersion << "\n";
                return 2;
            }
        } else if (argument == "--compile") {
            compile = true;
        } else if (description.empty() && argument[0] != '-') {
            description = argument;
        } else {
            err << kL3doUsage;
            return 2;
        }
    }
    // Both the description and -o are required, whatever order they came in.
    if (description.empty() || output.empty()) {
        err << kL3doUsage;
        return 2;
    }
    // Versions below 2 store no runtime groups, so --compile with them is refused before the JSON
    // is read, as a failure (1) rather than a usage error.
    if (compile && version < 2) {
        err << "l3do: version " << version << " stores no runtime groups to compile\n";
        return 1;
    }
    std::string json;
    if (!ReadWholeFile(description, json)) {
        err << "l3do: cannot read " << description << "\n";
        return 1;
    }
    // This catch gives a message prefixed with the description path to conversion errors from
    // ModelFromJson (std::runtime_error) and to any other std::exception from writing.
    try {
        l3do::Model model = l3do::ModelFromJson(json);
        if (compile) {
            // The capture is alive during compilation so that its Message() can be printed when
            // the engine's reader throws LExceptGame.
            FatalCapture capture;
            try {
                // The stream is named by the description path in Shift-JIS, so the engine's
                // messages about a refused model point at the JSON file.
                l3do::CompileRuntimeGroups(model, text::utf8ToSjis(description).c_str());
            } catch (const LExceptGame&) {
                err << "l3do: " << description << ": " << capture.Message() << "\n";
                return 1;
            }
        }
        std::string error;
        // The model is serialized at the requested version, and WriteFileAtomically supplies its
        // own error text on failure.
        if (!WriteFileAtomically(output, l3do::WriteModel(model, version), error)) {
            err << "l3do: " << error << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        err << "l3do: " << description << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}

// Sums record counts over the loaded tree. Shader options include those of the model, every part,
// every part group entry and every animation. Texture areas and events include the model's own
// plus each animation's, so each total covers all levels.
void PrintCounts(L3DObjectData& data, std::ostream& out)
{
    std::uint64_t matGroups = 0, runtimeGroups = 0, bones = 0, weightMaps = 0, morphMaps = 0;
    std::uint64_t entries = 0, spheres = 0, tracks = 0, keys = 0, morphGroups = 0, morphs = 0;
    std::uint64_t shaders = data.shaderOpts.GetCount();
    std::uint64_t areas = data.texAreas.GetCount();
    std::uint64_t events = data.events.GetCount();
    // Every list is walked from its head position until the end position, which an empty list
    // reaches at once, leaving its counts at zero.
    for (auto at = data.parts.GetHeadPosition(); at != data.parts.GetEndPosition(); at = data.parts.GetNextPosition(at)) {
        const auto part = data.parts.GetAt(at);
        matGroups += part->matGroupCount;
        runtimeGroups += part->runtimeGroupCount;
        bones += part->boneTableCount;
        weightMaps += part->weightMapCount;
        morphMaps += part->morphMapCount;
        shaders += part->shaderOpts.GetCount();
    }
    for (auto at = data.partGroups.GetHeadPosition(); at != data.partGroups.GetEndPosition();
         at = data.partGroups.GetNextPosition(at)) {
        auto& list = data.partGroups.GetAt(at)->entries;
        entries += list.GetCount();
        for (auto e = list.GetHeadPosition(); e != list.GetEndPosition(); e = list.GetNextPosition(e))
            shaders += list.GetAt(e)->shaderOpts.GetCount();
    }
    for (auto at = data.collGroups.GetHeadPosition(); at != data.collGroups.GetEndPosition();
         at = data.collGroups.GetNextPosition(at))
        spheres += data.collGroups.GetAt(at)->spheres.GetCount();
    for (auto at = data.anims.GetHeadPosition(); at != data.anims.GetEndPosition(); at = data.anims.GetNextPosition(at)) {
        const auto anim = data.anims.GetAt(at);
        shaders += anim->shaderOpts.GetCount();
        areas += anim->texAreas.GetCount();
        events += anim->events.GetCount();
        tracks += anim->tracks.GetCount();
        for (auto t = anim->tracks.GetHeadPosition(); t != anim->tracks.GetEndPosition();
             t = anim->tracks.GetNextPosition(t)) {
            const auto track = anim->tracks.GetAt(t);
            keys += track->keys.GetCount();
            morphGroups += track->morphGroups.GetCount();
            for (auto g = track->morphGroups.GetHeadPosition(); g != track->morphGroups.GetEndPosition();
                 g = track->morphGroups.GetNextPosition(g))
                morphs += track->morphGroups.GetAt(g)->morphs.GetCount();
        }
    }
    // Prints one "NAME COUNT" line per kind, in a fixed order, whether or not the count is zero.
    out << "parts " << data.parts.GetCount() << "\n"
        << "material groups " << matGroups << "\n"
        << "runtime groups " << runtimeGroups << "\n"
        << "bones " << bones << "\n"
        << "weight maps " << weightMaps << "\n"
        << "morph maps " << morphMaps << "\n"
        << "part groups " << data.partGroups.GetCount() << "\n"
        << "part group entries " << entries << "\n"
        << "collision groups " << data.collGroups.GetCount() << "\n"
        << "spheres " << spheres << "\n"
        << "animations " << data.anims.GetCount() << "\n"
        << "tracks " << tracks << "\n"
        << "keys " << keys << "\n"
        << "morph groups " << morphGroups << "\n"
        << "morphs " << morphs << "\n"
        << "shader options " << shaders << "\n"
        << "texture areas " << areas << "\n"
        << "events " << events << "\n";
}

// A null result means LoadModelFile has already printed why, so only the exit code is left to
// give.
int Info(const std::string& path, std::ostream& out, std::ostream& err)
{
    const dbtl::rcptr<L3DObjectData> data = l3do::LoadModelFile(path, err);
    if (!data)
        return 1;
    PrintCounts(*data, out);
    return 0;
}

} // namespace

// "build" does all its own argument checking. "info" needs exactly one path. "pose" needs exactly
// three arguments, with FRAMES a whole 32-bit number. Anything else, including no arguments at
// all, prints usage and returns 2.
int RunL3doCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // An empty argument list gives an empty command, which matches no form.
    const std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "build")
        return Build(arguments, err);
    if (command == "info" && arguments.size() == 2)
        return Info(arguments[1], out, err);
    std::uint32_t frames = 0;
    // ParseU32 runs only once the command and count match, so "pose FILE ANIM 0" is valid and
    // plays no frames.
    if (command == "pose" && arguments.size() == 4 && ParseU32(arguments[3], frames))
        return l3do::PrintPoses(arguments[1], arguments[2], frames, out, err);
    err << kL3doUsage;
    return 2;
}

} // namespace tools
