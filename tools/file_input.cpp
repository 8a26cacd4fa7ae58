#include "tools/file_input.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tools {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status)) {
        error = path + " is not a readable file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string contents;
    if (in)
        contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    bytes = std::move(contents);
    return true;
}

} // namespace tools
