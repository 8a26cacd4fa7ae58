#pragma once

#include "base/kov/kovini.h"

#include <cstdint>
#include <string>
#include <vector>

// The launcher's keys in the ini file, all in the section "Config".

// The ini file's path for the operating system.
std::u16string _kovMswConfigIniPath();

// The value's leading digits (after blanks and a sign); the default when the
// key is missing or its value does not begin with a number, so a damaged
// value never reads as 0.
int32_t _kovMswConfigGetInt(const char16_t* key, int32_t defaultValue, const std::u16string& path);
// At most capacity - 1 units of the value ("" when missing).
std::u16string _kovMswConfigGetString(const char16_t* key, size_t capacity, const std::u16string& path);

// The keys a start saves, written with one replacement of the file.
class KovMswConfigBatch {
public:
    void set(const char16_t* key, std::u16string value);
    void setInt(const char16_t* key, int32_t value);
    // How the write went and, when it failed, why (kovIniSetStrings).
    KovIniSave write(const std::u16string& path, KOVRA_RESULT* failure = nullptr) const;

    const std::vector<KOVRA_INI_ENTRY>& entries() const { return entries_; }

private:
    std::vector<KOVRA_INI_ENTRY> entries_;
};
