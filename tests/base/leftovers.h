#pragma once

// What killed saves leave beside their target, and what a save must make of
// it: the temporaries of dead writers go, a live writer's and another
// user's stay. Also (file_system_faults.h) the means to run a save as on a
// file system without unnamed files or locks.

#include "base/kov/kovtempfile.h"

#include "file_system_faults.h"
#include "kov_test_support.h"
#include "user_things.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kovtest {

enum class LeftoverKind {
    DeadWriters, // files of ours at the temporaries' names that no one holds
    LiveWriter,  // held locked by a save still writing (another open file description)
    OtherUser,   // files of the same pattern that another user owns
};

struct LeftoverRow {
    const char* name;
    LeftoverKind kind;
};

inline constexpr LeftoverRow LEFTOVER_ROWS[] = {
    {"temporaries of dead writers", LeftoverKind::DeadWriters},
    {"a live writer's temporaries", LeftoverKind::LiveWriter},
    {"another user's files", LeftoverKind::OtherUser},
};

// Why a table of leftovers skipped its last row.
inline constexpr const char* NO_OTHER_USER_ROW = "no right to give a file to another user: that row was left out";

// Files placed at names of a target's temporaries as killed or running
// saves leave them: every name this process's saves of it may take (a
// program in a container has the same process number each run), and names
// of another process number, one of them numbered at random as saves
// number them where the file system takes no locks. A dead writer's temporary of another target,
// and the one name saves once shared, stay whatever the row.
class Leftovers {
public:
    // Places the row beside `target`; false, with nothing placed, when the
    // machine does not let the test make it.
    bool place(LeftoverKind kind, const std::string& target)
    {
        kind_ = kind;
        target_ = target;
        const std::string folder = std::filesystem::path(target).parent_path();
        const std::string leaf = std::filesystem::path(target).filename();
        const int ours = kind == LeftoverKind::DeadWriters ? KOV_TEMP_FILE_ATTEMPTS : 2;
        for (int attempt = 0; attempt < ours; ++attempt)
            pattern_.push_back(std::filesystem::path(kovTempFileName(target, attempt)).filename());
        pattern_.push_back(leaf + ".2-0.tmp");
        pattern_.push_back(leaf + ".4194304-17.tmp");
        pattern_.push_back(leaf + ".2-18446744073709551615.tmp");
        others_ = {leaf + "x." + std::to_string(getpid()) + "-0.tmp", leaf + ".tmp"};
        for (const std::string& name : pattern_) {
            const std::string path = folder + "/" + name;
            writeFile(path, bytes());
            if (kind == LeftoverKind::OtherUser && chown(path.c_str(), 65534, 65534) != 0) {
                clear();
                return false;
            }
            if (kind == LeftoverKind::LiveWriter) {
                const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0)
                    held_.push_back(fd);
                EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
            }
        }
        for (const std::string& name : others_)
            writeFile(folder + "/" + name, bytes());
        return true;
    }

    // The names that stay through a save of the target.
    std::vector<std::string> staying() const
    {
        std::vector<std::string> names = others_;
        if (kind_ != LeftoverKind::DeadWriters)
            names.insert(names.end(), pattern_.begin(), pattern_.end());
        return names;
    }

    // After a save: a dead writer's temporaries are gone, the rest is as it
    // was.
    void expectSwept() const
    {
        const std::string folder = std::filesystem::path(target_).parent_path();
        for (const std::string& name : pattern_) {
            SCOPED_TRACE(name);
            if (kind_ == LeftoverKind::DeadWriters)
                EXPECT_FALSE(std::filesystem::exists(folder + "/" + name));
            else
                EXPECT_EQ(readFile(folder + "/" + name), bytes());
        }
        for (const std::string& name : others_)
            EXPECT_EQ(readFile(folder + "/" + name), bytes()) << name;
    }

    // Removes what was placed, for the next row.
    void clear()
    {
        for (const int fd : held_)
            close(fd);
        held_.clear();
        const std::string folder = std::filesystem::path(target_).parent_path();
        for (const std::vector<std::string>* names : {&pattern_, &others_}) {
            for (const std::string& name : *names)
                std::filesystem::remove(folder + "/" + name);
        }
        pattern_.clear();
        others_.clear();
    }

    ~Leftovers() { clear(); }

    // Runs `save` once for each row of LEFTOVER_ROWS, with the row placed
    // beside `target`, then checks what stayed and clears it. False when a
    // row could not be made here (another user's files need the right to
    // give them away).
    template <typename Save>
    bool forEachRow(const std::string& target, Save&& save)
    {
        bool everyRowMade = true;
        for (const LeftoverRow& row : LEFTOVER_ROWS) {
            SCOPED_TRACE(row.name);
            if (!place(row.kind, target)) {
                everyRowMade = false;
                continue;
            }
            save();
            expectSwept();
            clear();
        }
        return everyRowMade;
    }

private:
    static Bytes bytes() { return {'l', 'e', 'f', 't'}; }

    LeftoverKind kind_ = LeftoverKind::DeadWriters;
    std::string target_;
    std::vector<std::string> pattern_;
    std::vector<std::string> others_;
    std::vector<int> held_;
};

} // namespace kovtest
