// Mounting an archive and its numbered continuations.

#include "game/startup/app_main.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovreport.h"

#include <string>

namespace {

void mount(const std::u16string& file)
{
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] load resource \"%ls\"", "_loadResource", file);
    if (kovArchiveMount(file.c_str()) != KOV_OK)
        kovReport(KOV_REPORT_ERROR, u"Error: [%s] リソースファイル\"%ls\"を開けませんでした。", "_loadResource", file);
}

} // namespace

bool _loadResource(const char16_t* name)
{
    const std::u16string base = std::u16string(name) + u".dat";
    if (kovFileExists(base.c_str()) != KOV_OK) {
        kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] resource \"%ls\" is not exist.", "_loadResource", base);
        return false;
    }
    mount(base);
    for (uint32_t n = 0;; ++n) {
        const std::string digits = std::to_string(n);
        const std::u16string companion = std::u16string(name) + std::u16string(digits.begin(), digits.end()) + u".dat";
        if (kovFileExists(companion.c_str()) != KOV_OK)
            return true;
        mount(companion);
    }
}
