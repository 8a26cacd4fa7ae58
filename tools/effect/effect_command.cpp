#include "tools/effect/effect_command.h"

#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"
#include "model/effect/l3d_effect_manager.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_json.h"
#include "tools/effect/effect_renderer.h"
#include "tools/effect/effect_writer.h"
#include "tools/fatal_capture.h"
#include "tools/file_input.h"
#include "tools/file_output.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace tools {

namespace {

constexpr char kUsage[] = "usage: effect def DESC.json -o OUT\n"
                          "       effect data DESC.json -o OUT\n"
                          "       effect info --def DEF FILE\n";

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
            err << kUsage;
            return 2;
        }
    }
    if (description.empty() || output.empty()) {
        err << kUsage;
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
    bool IsDataExist(const char* name) override { return files_.count(name) != 0; }
    bool OpenData(const char* path, dbtl::DData& stream, unsigned mode) override
    {
        const auto found = files_.find(path);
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
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void PrintPart(const L3D_EFFECT_PARTDEF& part, std::ostream& out)
{
    out << " flags " << part.flags << " events " << part.eventCount << "\n";
    for (std::uint32_t e = 0; e < part.eventCount; ++e) {
        const L3D_EFFECT_EVENT& event = part.events[e];
        out << "    frame " << event.frame << " " << effect::EventTypeName(event.type);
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
    out << "textures " << manager.textureCount << "\n"
        << "images " << manager.imageCount << "\n"
        << "models " << manager.modelCount << "\n"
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

int Info(const std::string& definition, const std::string& file, std::ostream& out, std::ostream& err)
{
    for (const std::string& path : {definition, file}) {
        std::string bytes;
        std::string error;
        if (!ReadWholeFile(path, bytes, error)) {
            err << "effect: " << error << "\n";
            return 1;
        }
    }
    FatalCapture capture;
    dbtl::rcptr<FilePack> pack;
    pack.Create();
    lfmTerm();
    lfmRegistOverride(pack);
    const int packNumber = lfmRegistPack("");
    int result = 0;
    try {
        effect::HeadlessRenderer headless;
        L3DRenderer& renderer = headless.Get();
        L3DEffectManager* manager = l3dGetEffectManager(renderer);
        manager->SetProp(packNumber, pack->Add(definition).c_str());
        const dbtl::rcptr<L3D_EFFECT_DATA> data =
            manager->LoadData(renderer.systemName, packNumber, pack->Add(file).c_str());
        Print(*manager, *data, out);
    } catch (const LExceptGame&) {
        err << "effect: " << capture.Message() << "\n";
        result = 1;
    }
    lfmTerm();
    return result;
}

} // namespace

int RunEffectCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "def" || command == "data")
        return Write(arguments, err);
    if (command == "info" && arguments.size() == 4 && arguments[1] == "--def")
        return Info(arguments[2], arguments[3], out, err);
    err << kUsage;
    return 2;
}

} // namespace tools
