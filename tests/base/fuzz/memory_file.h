#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// A file that lives in memory only and is reached by a path, for fuzz targets
// whose reader opens files by name: each input is written into it, and
// nothing is ever left in the temporary directory.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)), path_("/proc/self/fd/" + std::to_string(fd_)) {}
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Makes the file hold exactly these bytes.
    bool assign(const uint8_t* data, size_t size)
    {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0)
            return false;
        for (size_t written = 0; written < size;) {
            const ssize_t n = pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
            if (n <= 0)
                return false;
            written += static_cast<size_t>(n);
        }
        return true;
    }

    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};
