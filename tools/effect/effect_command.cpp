/*
 * Implements the effect command. def and data turn a JSON description into the binary definition
 * or effects file. info and run load a definition and an effects file through the engine's own
 * effect manager on a headless renderer, with the files served from disk by an in-memory override
 * registered with the lfm pack system. A FatalCapture turns the engine's fatal error into a
 * printed message. info prints the loaded structure, and run plays one root frame by frame,
 * printing what was queued and optionally saving a BMP of the last frame.
 */
#include "tools/effect/effect_command.h"

#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"
#include "model/effect/l3d_effect_manager.h"
#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_json.h"
#include "tools/effect/effect_renderer.h"
#include "tools/effect/effect_writer.h"
#include "tools/fatal_capture.h"
#include "tools/file_input.h"
#include "tools/file_output.h"

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace tools {

namespace {

// Width and height of the pictures of `effect run --bmp`.
constexpr std::uint32_t kPictureSize = 256;

constexpr char kEffectUsage[] = "usage: effect def DESC.json -o OUT\n"
                          "       effect data DESC.json -o OUT\n"
                          "       effect info --def DEF FILE\n"
                          "       effect run --def DEF FILE --root N --frames F [--seed S] [--bmp OUT]\n";

// arguments[0] picks def or data. One positional description and one -o are accepted, and anything
// else, including a trailing -o with no value, is bad usage with exit code 2.
int Write(const std::vector<std::string>& arguments, std::ostream& err)
{
    std::string description;
    std::string output;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "-o" && i + 1 < arguments.size())
            output = arguments[++i];
        else if (description.empty() && !arguments[i].empty() && arguments[i][0] != '-')
            description = arguments[i];
        else {
            err << kEffectUsage;
            return 2;
        }
    }
    if (description.empty() || output.empty()) {
        err << kEffectUsage;
        return 2;
    }
    std::string json;
    std::string error;
    if (!ReadWholeFile(description, json, error)) {
        err << "effect: " << error << "\n";
        return 1;
    }
    std::string bytes;
    try {
        // JSON and writing errors arrive as exceptions and end the command with exit code 1 before
        // any output file is touched.
        bytes = arguments[0] == "def" ? effect::WriteDefinition(effect::DefinitionFromJson(json))
                                      : effect::WriteEffects(effect::EffectsFromJson(json));
    } catch (const std::exception& failure) {
        err << "effect: " << description << ": " << failure.what() << "\n";
        return 1;
    }
    if (!WriteFileAtomically(output, bytes, error)) {
        err << "effect: " << error << "\n";
        return 1;
    }
    return 0;
}

// The two files under the names the manager asks for: each path without
// its extension "dat" (the manager adds it), in Shift-JIS as the engine's
// names are.
class FilePack : public LFmOverride {
public:
    // Keys carry the ".dat" extension the manager appends to the names it is given.
    bool IsDataExist(const char* name) override { return files_.count(name) != 0; }
    bool OpenData(const char* path, dbtl::DData& stream, unsigned mode) override
    {
        const auto found = files_.find(path);
        // The real UTF-8 path is opened from disk, and the stream is then named with the requested
        // pack name.
        if (found == files_.end() || !stream.Open(found->second.c_str(), mode))
            return false;
        stream.SetName(path);
        return true;
    }

    // The name to hand the manager for a file.
    std::string Add(const std::string& path)
    {
        std::string name = text::utf8ToSjis(path);
        const std::string extension = ".dat";
        // "fx/a.dat" gives name "fx/a"; "fx/a.bin" keeps its name and becomes key "fx/a.bin.dat".
        // A path that is exactly ".dat" is not shortened.
        if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            name.resize(name.size() - extension.size());
        files_[name + extension] = path;
        return name;
    }

private:
    std::map<std::string, std::string> files_;
};

std::string Float(float value)
{
    char text[32];
    // %g gives at most six significant digits: 0.5 prints as "0.5", 1e-7 as "1e-07".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void PrintPart(const L3D_EFFECT_PARTDEF& part, std::ostream& out)
{
    out << " flags " << part.flags << " events " << part.eventCount << "\n";
    for (std::uint32_t e = 0; e < part.eventCount; ++e) {
        const L3D_EFFECT_EVENT& event = part.events[e];
        out << "    frame " << event.frame << " " << effect::EventTypeName(event.type);
        // Each slot is printed as an integer or a float as the event type defines it.
        for (std::uint32_t slot = 0; slot < effect::EventParamCount(event.type); ++slot) {
            if (effect::IsIntegerSlot(event.type, slot))
                out << " " << event.S(slot);
            else
                out << " " << Float(event.F(slot));
        }
        out << "\n";
    }
}

void Print(const L3DEffectManager& manager, const L3D_EFFECT_DATA& data, std::ostream& out)
{
    out << "textures " << manager.files.textureCount << "\n"
        << "images " << manager.files.imageCount << "\n"
        << "models " << manager.files.modelCount << "\n"
        << "roots " << data.rootCount << "\n";
    for (std::uint32_t r = 0; r < data.rootCount; ++r) {
        const L3D_EFFECT_ROOTDEF& root = data.roots[r];
        out << "root " << r << " flags " << root.flags << " parts " << root.partCount << "\n  root part";
        PrintPart(root.rootPart, out);
        for (std::uint32_t p = 0; p < root.partCount; ++p) {
            out << "  part " << p;
            PrintPart(root.parts[p], out);
        }
    }
}

// Reads both files through the engine's effect manager on a headless
// renderer and hands them to `body`; the reader's fatal message fails.
template <class Body>
int WithEffects(const std::string& definition, const std::string& file, bool openGl, std::ostream& err, Body body)
{
    // Both files are read once beforehand, so a missing file gets the plain file error before the
    // engine starts. The bytes are discarded.
    for (const std::string& path : {definition, file}) {
        std::string bytes;
        std::string error;
        if (!ReadWholeFile(path, bytes, error)) {
            err << "effect: " << error << "\n";
            return 1;
        }
    }
    // Lives across the try so that its message can be read in the handler.
    FatalCapture capture;
    dbtl::rcptr<FilePack> pack;
    pack.Create();
    // The pack system is terminated before the override and the empty-named pack are registered,
    // and again after the work, on success and on a caught fatal error alike.
    lfmTerm();
    lfmRegistOverride(pack);
    const int packNumber = lfmRegistPack("");
    int result = 0;
    try {
        const std::unique_ptr<effect::HeadlessRenderer> headless =
            openGl ? std::make_unique<effect::HeadlessRenderer>(kPictureSize, kPictureSize, FACEOFF_RENDERER_SHADER_DIR)
                   : std::make_unique<effect::HeadlessRenderer>();
        L3DRenderer& renderer = headless->Get();
        L3DEffectManager* manager = l3dGetEffectManager(renderer);
        // The definition is given to the manager before the data file is loaded with the same pack
        // number.
        manager->SetProp(packNumber, pack->Add(definition).c_str());
        const dbtl::rcptr<L3D_EFFECT_DATA> data =
            manager->LoadData(renderer.systemName, packNumber, pack->Add(file).c_str());
        result = body(*headless, *manager, *data);
    } catch (const LExceptGame&) {
        err << "effect: " << capture.Message() << "\n";
        result = 1;
    }
    lfmTerm();
    return result;
}

int Info(const std::string& definition, const std::string& file, std::ostream& out, std::ostream& err)
{
    return WithEffects(definition, file, false, err,
                       [&](effect::HeadlessRenderer&, L3DEffectManager& manager, L3D_EFFECT_DATA& data) {
        Print(manager, data, out);
        return 0;
    });
}

struct RunOptions {
    std::string definition;
    std::string file;
    std::uint32_t root = 0;
    std::uint32_t frames = 0;
    std::uint32_t seed = 1;
    std::string picture;
};

bool ParseNumber(const std::string& text, std::uint32_t& value)
{
    // At most ten digits keeps stoull from throwing, and the range check then rejects "4294967296"
    // while accepting "4294967295". Leading zeros are allowed: "007" is 7.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long parsed = std::stoull(text);
    if (parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

bool ParseRun(const std::vector<std::string>& arguments, RunOptions& options)
{
    bool haveRoot = false;
    bool haveFrames = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--def" && hasValue)
            options.definition = arguments[++i];
        else if (a == "--root" && hasValue)
            haveRoot = ParseNumber(arguments[++i], options.root);
        else if (a == "--frames" && hasValue)
            haveFrames = ParseNumber(arguments[++i], options.frames);
        else if (a == "--bmp" && hasValue)
            options.picture = arguments[++i];
        else if (a == "--seed" && hasValue) {
            // A bad seed fails at once; without --seed the default of 1 stays.
            if (!ParseNumber(arguments[++i], options.seed))
                return false;
        } else if (options.file.empty() && !a.empty() && a[0] != '-')
            options.file = a;
        else
            return false;
    }
    return haveRoot && haveFrames && !options.definition.empty() && !options.file.empty();
}

// The camera of a run: ten units back, looking along +z.
LMat RunView()
{
    // Row-vector layout: the translation of 10 along z sits in the last row.
    return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}}};
}

// A perspective of a quarter turn across, depth 1 to 100 mapped to 0 to 1.
LMat RunProjection()
{
    constexpr float kFar = 100;
    constexpr float kNear = 1;
    constexpr float q = kFar / (kFar - kNear);
    // q = 100 / 99, so depth z maps to (q z - q) / z: 0 at z = 1 and 99 q / 100 = 1 at z = 100.
    // The x and y scale of 1 gives the quarter turn.
    return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, q, 1}, {0, 0, -q * kNear, 0}}};
}

// The back buffer as a BMP file.
bool SavePicture(L3DDevice& device, const std::string& path, std::ostream& err)
{
    dbtl::DData stream;
    if (!stream.Open(path.c_str(), dbtl::DData::kWrite | dbtl::DData::kCreateAlways) ||
        !device.SaveScreenShot(stream)) {
        err << "effect: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Plays the root from the origin and prints, per frame after its step, the
// live parts and what the draw queued; with a picture, the frames are drawn
// on black and the last one is saved. Nothing reads what the fake back end
// records of a frame, so it is let go after each one: a long run of a heavy
// effect would otherwise keep a copy of every draw it made.
int Run(const RunOptions& options, std::ostream& out, std::ostream& err)
{
    return WithEffects(options.definition, options.file, !options.picture.empty(), err,
                       [&](effect::HeadlessRenderer& headless, L3DEffectManager& manager, L3D_EFFECT_DATA& data) {
                           L3DRenderer& renderer = headless.Get();
                           // Seeding before Play makes a run with the same seed repeat exactly.
                           renderer.random.Seed(options.seed);
                           renderer.SetViewProj(RunView(), RunProjection());
                           // Played at the origin with the identity rotation, unit scale and
                           // unlimited life.
                           manager.Play(&data, options.root, 0, L3D_EFFECT_LIFE_UNLIMITED, LVec3{0, 0, 0},
                                        LQuat{0, 0, 0, 1}, LVec3{1, 1, 1}, nullptr, nullptr, nullptr, nullptr);
                           IDirect3DDevice9* device = renderer.device->device;
                           for (std::uint32_t frame = 1; frame <= options.frames; ++frame) {
                               manager.Task();
                               manager.Draw();
                               std::uint32_t elements = 0;
                               std::uint32_t vertices = 0;
                               // Counted after Draw has queued the frame and before DrawZSD
                               // renders it.
                               for (auto* group = renderer.zsd.head; group; group = group->next) {
                                   for (auto* element = group->first; element; element = element->next) {
                                       ++elements;
                                       vertices += element->vertexCount;
                                   }
                               }
                               out << "frame " << frame << " parts " << manager.parts.liveCount << " elements "
                                   << elements << " vertices " << vertices << "\n";
                               // Each frame starts on opaque black with depth cleared to 1, so the
                               // saved picture shows only the last frame.
                               device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
                               device->BeginScene();
                               renderer.DrawZSD();
                               device->EndScene();
                               headless.ForgetBackEndRecords();
                           }
                           if (!options.picture.empty() && !SavePicture(*renderer.device, options.picture, err))
                               return 1;
                           return 0;
                       });
}

} // namespace

int RunEffectCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "def" || command == "data")
        return Write(arguments, err);
    // info takes exactly "info --def DEF FILE" in that order.
    if (command == "info" && arguments.size() == 4 && arguments[1] == "--def")
        return Info(arguments[2], arguments[3], out, err);
    RunOptions options;
    if (command == "run" && ParseRun(arguments, options))
        return Run(options, out, err);
    err << kEffectUsage;
    return 2;
}

} // namespace tools
