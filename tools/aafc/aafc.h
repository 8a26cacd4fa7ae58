#pragma once

#include "base/kov/kovfile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Writer and checker of "AAFC" resource archives. Reading (list, extract)
// goes through the framework's own archive reader, so what the tool shows
// is what the game sees.
namespace aafc {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One file to store: its name inside the archive (the virtual path the game
// opens, '/'-separated) and where its bytes come from.
struct Entry {
    std::u16string name;
    std::filesystem::path source;
    uint64_t size;
};

// Every regular file below `directory`, named by its relative path, in
// sorted order. Names that differ only in letter case are refused: the game
// matches names without regard to case and could reach only one of them.
std::vector<Entry> collect(const std::filesystem::path& directory);

// Writes the archive (through a temporary file, renamed at the end).
void write(const std::filesystem::path& archive, const std::vector<Entry>& entries);

// The archive's index in stored order.
std::vector<KOVRA_ARCHIVE_ENTRY> list(const std::filesystem::path& archive);

// Writes every entry below `directory`. An entry whose name would leave the
// directory is refused; of entries whose names match without regard to case
// only the first is written (the one the game reads), the others are
// reported through `warn`.
void extract(const std::filesystem::path& archive, const std::filesystem::path& directory,
    const std::function<void(const std::string&)>& warn);

} // namespace aafc
