/*
 * Runs the dmf subcommands over "DMF " containers. pack reads each input file, names it and hands
 * it to DmfWriter, and writes the built container atomically. list and extract open the container
 * through the engine's DMFile. extract looks each requested name up, checks that the stored name
 * stays inside the target directory, reads the member and writes it atomically. Names cross
 * between UTF-8 and Shift-JIS only here at the edge.
 */
#include "tools/dmf/dmf_command.h"

#include "base/dbtl/ddata.h"
#include "base/dbtl/dmfile.h"
#include "base/text/convert.h"
#include "tools/dmf/dmf_writer.h"
#include "tools/file_input.h"
#include "tools/file_output.h"

#include <filesystem>

namespace tools {

namespace {

constexpr char kDmfUsage[] = "usage: dmf pack OUTPUT [NAME=]FILE...\n"
                          "       dmf list CONTAINER\n"
                          "       dmf extract CONTAINER DIRECTORY [NAME...]\n";

// arguments[1] is the output path and members start at index 2. With none, an empty container is
// written. The first failure stops the command before anything is written.
int Pack(const std::vector<std::string>& arguments, std::ostream& err)
{
    DmfWriter writer;
    std::string error;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::size_t equals = argument.find('=');
        // The split is at the first '=', so "a=b=c" stores file "b=c" as member "a".
        const std::string file = equals == std::string::npos ? argument : argument.substr(equals + 1);
        const std::string name =
            equals == std::string::npos ? std::filesystem::path(file).filename().string() : argument.substr(0, equals);
        std::string bytes;
        if (!ReadWholeFile(file, bytes, error)) {
            err << "dmf: " << error << "\n";
            return 1;
        }
        if (!writer.Add(text::utf8ToSjis(name), bytes, error)) {
            // Writer errors carry the Shift-JIS name, so they are converted back for the terminal.
            err << "dmf: " << text::sjisToUtf8(error) << "\n";
            return 1;
        }
    }
    std::string container;
    // Short-circuit evaluation means the file is written only when the container was built.
    if (!writer.Build(container, error) || !WriteFileAtomically(arguments[1], container, error)) {
        err << "dmf: " << error << "\n";
        return 1;
    }
    return 0;
}

bool OpenContainer(const std::string& path, dbtl::DMFile& container, std::ostream& err)
{
    if (!container.OpenPath(text::utf8ToSjis(path).c_str())) {
        err << "dmf: " << path << " is not a readable DMF container\n";
        return false;
    }
    return true;
}

int List(const std::string& path, std::ostream& out, std::ostream& err)
{
    dbtl::DMFile container;
    if (!OpenContainer(path, container, err))
        return 1;
    for (const auto& [name, size] : container.ListEntries())
        out << text::sjisToUtf8(name) << '\t' << size << '\n';
    return 0;
}

// A member name as a relative path inside the output directory, or empty
// when it would leave that directory.
std::filesystem::path SafeRelativePath(const std::string& utf8Name)
{
    // Normalising folds ".." in the middle, so "x/../../y" becomes "../y" and is caught by the
    // loop below.
    const std::filesystem::path path = std::filesystem::path(utf8Name).lexically_normal();
    if (utf8Name.empty() || path.is_absolute() || path.has_root_name() || path.empty())
        return {};
    for (const auto& part : path) {
        if (part == "..")
            return {};
    }
    return path;
}

// Writes a member under its name as stored (lower-cased), whatever case it
// was asked for in.
int ExtractMember(dbtl::DMFile& container, const std::string& sjisName, const std::filesystem::path& directory,
                  std::ostream& err)
{
    // The lookup gives the stored entry, whose own name is then used for the path on disk.
    dbtl::DMFile::DMFileINFO* entry = container._Find(sjisName.c_str());
    if (!entry) {
        err << "dmf: no member " << text::sjisToUtf8(sjisName) << "\n";
        return 1;
    }
    const std::string utf8Name = text::sjisToUtf8(entry->name);
    const std::filesystem::path relative = SafeRelativePath(utf8Name);
    if (relative.empty()) {
        err << "dmf: member name " << utf8Name << " would be written outside the directory\n";
        return 1;
    }
    dbtl::DData member;
    if (!container._OpenEntry(member, entry)) {
        err << "dmf: cannot open member " << utf8Name << "\n";
        return 1;
    }
    const std::int64_t size = member.GetSize();
    // A negative size leaves an empty buffer and is reported as a read failure just below.
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    // A short read counts as a failure, so a member is never written partly.
    if (size < 0 || (size > 0 && member.Read(size, bytes.data()) != size)) {
        err << "dmf: cannot read member " << utf8Name << "\n";
        return 1;
    }
    const std::filesystem::path target = directory / relative;
    std::error_code ignored;
    // Errors are ignored here because a missing directory makes the write below fail and report.
    std::filesystem::create_directories(target.parent_path(), ignored);
    std::string error;
    if (!WriteFileAtomically(target.string(), bytes, error)) {
        err << "dmf: " << error << "\n";
        return 1;
    }
    return 0;
}

int Extract(const std::vector<std::string>& arguments, std::ostream& err)
{
    dbtl::DMFile container;
    if (!OpenContainer(arguments[1], container, err))
        return 1;
    const std::filesystem::path directory = arguments[2];
    std::vector<std::string> names;
    // Requested names are converted to Shift-JIS so that they match the container's names.
    for (std::size_t i = 3; i < arguments.size(); ++i)
        names.push_back(text::utf8ToSjis(arguments[i]));
    if (names.empty()) {
        for (const auto& entry : container.ListEntries())
            names.push_back(entry.first);
    }
    int result = 0;
    for (const std::string& name : names)
        result |= ExtractMember(container, name, directory, err);
    return result;
}

} // namespace

int RunDmfCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const std::string command = arguments.empty() ? "" : arguments[0];
    // Arity is checked here: pack needs an output, list takes exactly one container, and extract
    // needs a container and a directory.
    if (command == "pack" && arguments.size() >= 2)
        return Pack(arguments, err);
    if (command == "list" && arguments.size() == 2)
        return List(arguments[1], out, err);
    if (command == "extract" && arguments.size() >= 3)
        return Extract(arguments, err);
    err << kDmfUsage;
    return 2;
}

} // namespace tools
