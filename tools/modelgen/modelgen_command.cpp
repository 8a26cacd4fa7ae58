/*
 * Runs the modelgen command line: the first word picks a handler, which registers options with
 * Options, fills a builder's options, builds, and writes the textures and then the model. A bad
 * command line raises UsageError and prints the message with the usage, exiting 2;
 * std::invalid_argument from a builder exits 2 without the usage; the engine's fatal error,
 * captured by FatalCapture, and any other exception exit 1.
 */
#include "tools/modelgen/modelgen_command.h"

#include "base/lerr/lerr.h"
#include "tools/effect/effect_writer.h"
#include "tools/fatal_capture.h"
#include "tools/file_output.h"
#include "tools/modelgen/effects.h"
#include "tools/modelgen/humanoid.h"
#include "tools/modelgen/prop.h"
#include "tools/modelgen/stage.h"

#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

namespace tools {

namespace {

using namespace modelgen;

// Printed alone for an unknown or missing command, and after the message of every UsageError.
constexpr char kModelgenUsage[] =
    "usage: modelgen humanoid -o OUT.dgo [--bones 5|18] [--height H] [--weapon] [--blink]\n"
    "           [--anim NAME=PRESET]... [--sound-group N] [--hit-sounds N[,N...]] [--shot-sound N]\n"
    "           [--hit-effect N] [--cloth R,G,B]\n"
    "       modelgen stage -o OUT.dgo [--size S] [--cells N] [--wall-height H]\n"
    "       modelgen prop octahedron|coin -o OUT.dgo [--radius R] [--anim NAME=PRESET]... [--colour R,G,B]\n"
    "       modelgen shadow -o OUT.bmp [--size N]\n"
    "       modelgen effects DIR [--def NAME|-] [--data NAME|-] [--sound-group N] [--sound N]\n";

// A bad command line; the message goes before the usage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::uint32_t Unsigned(const std::string& text)
{
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // std::from_chars takes no sign, '+' or whitespace, and the whole text must be used: "12x"
    // stops early, "-1" fails, and a value above 2^32 - 1 reports out of range.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        throw UsageError("not a whole number: \"" + text + "\"");
    return value;
}

float Float(const std::string& text)
{
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Same rules as Unsigned: "1.5" passes, "1.5m" stops early.
    if (text.empty() || error != std::errc() || stop != end)
        throw UsageError("not a number: \"" + text + "\"");
    return value;
}

AnimRequest Anim(const std::string& text)
{
    const std::size_t equals = text.find('=');
    // Splits at the first '=': "walk=run=x" gives name "walk" and preset "run=x"; an empty name,
    // an empty preset or no '=' throws.
    if (equals == 0 || equals == std::string::npos || equals + 1 == text.size())
        throw UsageError("--anim takes NAME=PRESET, not \"" + text + "\"");
    return {text.substr(0, equals), text.substr(equals + 1)};
}

std::vector<std::uint32_t> List(const std::string& text)
{
    std::vector<std::uint32_t> values;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // When no comma is left, comma - from is huge and substr takes the rest. An empty piece,
        // as in "1,,2" or a trailing comma, throws through Unsigned.
        values.push_back(Unsigned(text.substr(from, comma - from)));
        if (comma == std::string::npos)
            return values;
        from = comma + 1;
    }
}

// Walks the options after the command word: flags, options with a value
// and plain words, each handed to its handler.
class Options {
public:
    Options(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    void Flag(const std::string& name, std::function<void()> handle) { flags_.emplace_back(name, std::move(handle)); }
    void Value(const std::string& name, std::function<void(const std::string&)> handle)
    {
        values_.emplace_back(name, std::move(handle));
    }

    // Plain words go to `word`, in order.
    void Parse(const std::function<void(const std::string&)>& word) const
    {
        // Starts at 1 to skip the command word.
        for (std::size_t i = 1; i < arguments_.size(); ++i) {
            const std::string& argument = arguments_[i];
            // A lone "-" or any argument not starting with '-' is a plain word.
            if (argument.size() < 2 || argument[0] != '-') {
                word(argument);
                continue;
            }
            // Flags are tried before options with values, and Find calls only the first handler
            // registered under a name. An option given twice calls its handler twice, so --anim
            // adds each one and most others keep the last value.
            if (Find(flags_, argument, [](auto& handle) { handle(); }))
                continue;
            // The following argument is taken as the value whatever it looks like, even "-x"; an
            // option with a value that is last on the line throws.
            if (i + 1 < arguments_.size() &&
                Find(values_, argument, [&](auto& handle) { handle(arguments_[i + 1]); })) {
                ++i;
                continue;
            }
            throw UsageError("unknown option or missing value: " + argument);
        }
    }

private:
    template <class Handlers, class Call>
    static bool Find(const Handlers& handlers, const std::string& name, Call call)
    {
        for (const auto& [candidate, handle] : handlers) {
            if (candidate == name) {
                call(handle);
                return true;
            }
        }
        return false;
    }

    // Only a reference is held, so the arguments must outlive the parser, as they do in every
    // handler below.
    const std::vector<std::string>& arguments_;
    std::vector<std::pair<std::string, std::function<void()>>> flags_;
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> values_;
};

// Writes one file, making the directories on its way.
// Three channels "R,G,B", each 0 to 255.
Rgb Colour(const std::string& text)
{
    // Each channel is checked to be at most 255 before the narrowing cast; "255,0" or "1,2,3,4"
    // throw.
    const std::vector<std::uint32_t> channels = List(text);
    if (channels.size() != 3 || channels[0] > 255 || channels[1] > 255 || channels[2] > 255)
        throw UsageError("a colour is R,G,B with each 0 to 255, not \"" + text + "\"");
    return {static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
            static_cast<std::uint8_t>(channels[2])};
}

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code made;
    // Directories are made only when the path has a parent, so a bare file name leaves `made`
    // clear.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), made);
    if (made)
        throw std::runtime_error("cannot make " + path.parent_path().string() + ": " + made.message());
    std::string error;
    // The write is done through WriteFileAtomically; its error text becomes a runtime_error, which
    // exits 1.
    if (!WriteFileAtomically(path.string(), bytes, error))
        throw std::runtime_error(error);
}

// The model's name is the output's stem; its textures go beside it.
std::string ModelName(const std::string& output)
{
    if (output.empty())
        throw UsageError("an output file (-o) is needed");
    // "out/hero.dgo" gives "hero"; "out/" has no file name, so its stem is empty and is refused.
    const std::string name = std::filesystem::path(output).stem().string();
    if (name.empty())
        throw UsageError("the output needs a file name: \"" + output + "\"");
    return name;
}

void WriteGenerated(const Generated& generated, const std::string& output)
{
    const std::filesystem::path directory = std::filesystem::path(output).parent_path();
    // Textures go first, each as NAME.bmp in the output's directory; a failed texture write throws
    // before the model is written.
    for (const auto& [name, picture] : generated.textures)
        Write(directory / (name + ".bmp"), BmpBytes(picture));
    Write(output, WriteCompiledModel(generated.model));
}

void NoWords(const std::string& word) { throw UsageError("unexpected argument: " + word); }

void Humanoid(const std::vector<std::string>& arguments)
{
    HumanoidOptions options;
    std::string output;
    Options parser(arguments);
    parser.Value("-o", [&](const std::string& v) { output = v; });
    parser.Value("--bones", [&](const std::string& v) { options.bones = Unsigned(v); });
    parser.Value("--height", [&](const std::string& v) { options.height = Float(v); });
    parser.Flag("--weapon", [&] { options.weapon = true; });
    parser.Flag("--blink", [&] { options.blink = true; });
    parser.Value("--anim", [&](const std::string& v) { options.anims.push_back(Anim(v)); });
    parser.Value("--sound-group", [&](const std::string& v) { options.soundGroup = Unsigned(v); });
    parser.Value("--hit-sounds", [&](const std::string& v) { options.hitSounds = List(v); });
    parser.Value("--shot-sound", [&](const std::string& v) { options.shotSound = Unsigned(v); });
    parser.Value("--hit-effect", [&](const std::string& v) { options.hitEffect = Unsigned(v); });
    parser.Value("--cloth", [&](const std::string& v) { options.cloth = Colour(v); });
    parser.Parse(NoWords);
    // The name is read after parsing, so -o may come anywhere on the line; it replaces the default
    // name. Checking the remaining values is left to BuildHumanoid.
    options.name = ModelName(output);
    WriteGenerated(BuildHumanoid(options), output);
}

void Stage(const std::vector<std::string>& arguments)
{
    StageOptions options;
    std::string output;
    Options parser(arguments);
    parser.Value("-o", [&](const std::string& v) { output = v; });
    parser.Value("--size", [&](const std::string& v) { options.size = Float(v); });
    parser.Value("--cells", [&](const std::string& v) { options.cells = Unsigned(v); });
    parser.Value("--wall-height", [&](const std::string& v) { options.wallHeight = Float(v); });
    parser.Parse(NoWords);
    options.name = ModelName(output);
    WriteGenerated(BuildStage(options), output);
}

void Prop(const std::vector<std::string>& arguments)
{
    PropOptions options;
    std::string output;
    bool haveShape = false;
    Options parser(arguments);
    parser.Value("-o", [&](const std::string& v) { output = v; });
    parser.Value("--radius", [&](const std::string& v) { options.radius = Float(v); });
    parser.Value("--anim", [&](const std::string& v) { options.anims.push_back(Anim(v)); });
    parser.Value("--colour", [&](const std::string& v) { options.colour = Colour(v); });
    // The first plain word is the shape; a second one is refused through NoWords.
    parser.Parse([&](const std::string& word) {
        if (haveShape)
            NoWords(word);
        options.shape = word;
        haveShape = true;
    });
    if (!haveShape)
        throw UsageError("a prop needs its shape");
    options.name = ModelName(output);
    WriteGenerated(BuildProp(options), output);
}

// A drop shadow's texture: black colour in OUT.bmp and, in OUT_a.bmp beside
// it, the alpha image the texture loader merges in: a soft round spot.
void Shadow(const std::vector<std::string>& arguments)
{
    std::string output;
    std::uint32_t size = 64;
    Options parser(arguments);
    parser.Value("-o", [&](const std::string& v) { output = v; });
    parser.Value("--size", [&](const std::string& v) { size = Unsigned(v); });
    parser.Parse(NoWords);
    const std::string name = ModelName(output);
    // The size is checked after parsing, so a bad output name is reported first.
    if (size < 4 || size > 1024)
        throw UsageError("a shadow's size is 4 to 1024");
    const std::filesystem::path directory = std::filesystem::path(output).parent_path();
    // The alpha image OUT_a.bmp, named from the output's stem, is written before the colour image.
    Write(directory / (name + "_a.bmp"), BmpBytes(SoftDot(size, {255, 255, 255})));
    Write(output, BmpBytes(Checks(size, 1, {0, 0, 0}, {0, 0, 0})));
}

void Effects(const std::vector<std::string>& arguments)
{
    std::string directory;
    std::string definition = "effdef";
    std::string data = "effdata";
    std::uint32_t soundGroup = 0;
    std::uint32_t sound = 0;
    Options parser(arguments);
    parser.Value("--def", [&](const std::string& v) { definition = v; });
    parser.Value("--data", [&](const std::string& v) { data = v; });
    parser.Value("--sound-group", [&](const std::string& v) { soundGroup = Unsigned(v); });
    parser.Value("--sound", [&](const std::string& v) { sound = Unsigned(v); });
    // The single plain word is the output directory; a second one is refused.
    parser.Parse([&](const std::string& word) {
        if (!directory.empty())
            NoWords(word);
        directory = word;
    });
    if (directory.empty())
        throw UsageError("effects needs an output directory");
    for (const std::string* name : {&definition, &data})
        if (name->empty())
            throw UsageError("an effect file needs a name");
    const EffectSet set = BuildEffects(soundGroup, sound);
    const std::filesystem::path root(directory);
    // A name of "-" skips that file. Textures are numbered after the definition's name, e.g.
    // effdef0.bmp and effdef1.bmp beside effdef.dat.
    if (definition != "-") {
        for (std::size_t i = 0; i < set.textures.size(); ++i)
            Write(root / (definition + std::to_string(i) + ".bmp"), BmpBytes(set.textures[i]));
        Write(root / (definition + ".dat"), effect::WriteDefinition(set.definition));
    }
    if (data != "-")
        Write(root / (data + ".dat"), effect::WriteEffects(set.effects));
}

} // namespace

int RunModelgenCommand(const std::vector<std::string>& arguments, std::ostream&, std::ostream& err)
{
    // No arguments give an empty command, which is not in the table, so the usage is printed.
    const std::string command = arguments.empty() ? "" : arguments[0];
    const std::map<std::string, void (*)(const std::vector<std::string>&)> commands{
        {"humanoid", Humanoid}, {"stage", Stage}, {"prop", Prop}, {"shadow", Shadow}, {"effects", Effects}};
    const auto found = commands.find(command);
    if (found == commands.end()) {
        err << kModelgenUsage;
        return 2;
    }
    // The capture is set up before the handler runs, so the engine's fatal error raised while
    // compiling or writing a model arrives as LExceptGame with its message kept in the capture.
    FatalCapture capture;
    try {
        found->second(arguments);
    } catch (const UsageError& error) {
        err << "modelgen: " << error.what() << "\n" << kModelgenUsage;
        return 2;
    } catch (const std::invalid_argument& error) {
        err << "modelgen: " << error.what() << "\n";
        return 2;
    } catch (const LExceptGame&) {
        err << "modelgen: " << capture.Message() << "\n";
        return 1;
    } catch (const std::exception& error) {
        err << "modelgen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace tools
