/*
 * Helpers shared by the tests: a self-removing temporary directory, environment changes undone per
 * test, whole-file reads and writes, a leftover unix socket name, a repeatable byte pattern and a
 * builder for archive images. TempDir and ScopedEnv clean up in their destructors, and neither can
 * be copied.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kovtest {

using Bytes = std::vector<uint8_t>;

// A fresh directory under the temporary directory, removed with its contents.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kovtest-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Joins with exactly one slash and yields a std::string.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets and unsets environment variables for one test and puts back what
// they were, so that a temporary directory named in TMPDIR or HOME does not
// outlive its test (every test of a program runs in one process when the
// program is run by hand).
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv()
    {
        // Restoring in reverse means a variable set twice ends at its value from before the first
        // set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const std::string& value)
    {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name)
    {
        save(name);
        unsetenv(name.c_str());
    }

private:
    void save(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        // nullopt records that the variable was unset, so the destructor unsets it rather than
        // setting it empty.
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline std::u16string widen(const std::string& ascii)
{
    // Each byte becomes one unit, which is right only for ASCII.
    return std::u16string(ascii.begin(), ascii.end());
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    // Parent directories are made first, so a nested path can be written directly.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Leaves a unix socket at `path` (bound, then closed: the name stays);
// false when that fails.
inline bool makeSocketFile(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for a terminator. The zeroed address supplies one, since copy adds none.
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

inline Bytes pattern(size_t n, uint8_t seed = 0)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    return bytes;
}

// Builds the plain (unscrambled) image of an "AAFC" archive.
class ArchiveImage {
public:
    ArchiveImage& add(const std::u16string& name, const Bytes& data)
    {
        // Entries keep insertion order, and returning *this allows chained adds.
        entries_.emplace_back(name, data);
        return *this;
    }

    Bytes plain() const
    {
        Bytes out;
        // Big-endian header: magic, a zero word, eight zero bytes and the entry count. Each entry
        // follows with its name length in units, the name as big-endian UTF-16, a zero word and
        // its data size, and then all data comes back to back in entry order.
        put32(out, 0x41414643);
        put32(out, 0);
        out.insert(out.end(), 8, 0);
        put32(out, static_cast<uint32_t>(entries_.size()));
        for (const auto& [name, data] : entries_) {
            put32(out, static_cast<uint32_t>(name.size()));
            for (char16_t c : name) {
                out.push_back(static_cast<uint8_t>(c >> 8));
                out.push_back(static_cast<uint8_t>(c));
            }
            put32(out, 0);
            put32(out, static_cast<uint32_t>(data.size()));
        }
        for (const auto& entry : entries_)
            out.insert(out.end(), entry.second.begin(), entry.second.end());
        return out;
    }

    static Bytes scramble(Bytes bytes)
    {
        // XORs each byte with the low 8 bits of its offset, so scrambling twice restores the
        // input.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] ^= static_cast<uint8_t>(i);
        return bytes;
    }

    Bytes scrambled() const { return scramble(plain()); }

    static void put32(Bytes& out, uint32_t v)
    {
        // Highest byte first, matching the big-endian layout of plain.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    }

private:
    std::vector<std::pair<std::u16string, Bytes>> entries_;
};

} // namespace kovtest
