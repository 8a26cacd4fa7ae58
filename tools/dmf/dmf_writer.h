#pragma once

#include <string>
#include <vector>

namespace tools {

// Builds "DMF " containers: the header, the directory, then the members in
// the order they were added. Names are Shift-JIS bytes of at most 263, unique
// without regard to ASCII case (the reader refuses anything else).
class DmfWriter {
public:
    // False (with the reason in `error`) for a name the reader would refuse.
    bool Add(const std::string& name, const std::string& bytes, std::string& error);
    // False when the container would pass the 4 GiB its offsets can address.
    bool Build(std::string& out, std::string& error) const;

private:
    struct Member {
        std::string name;
        std::string bytes;
    };
    std::vector<Member> members_;
};

} // namespace tools
