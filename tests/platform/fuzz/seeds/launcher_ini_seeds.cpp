// Seeds of the launcher_input_ini fuzz target, written into the directory
// given: ini files as the launcher saves the controller settings (its own
// batch writer), for the target's four pads, of which the fake input driver
// attaches the first two: pads bound and unbound, a layout the game lacks, a
// pad no longer attached, keys out of range, and one file that also holds a
// comment and another section.
#include "platform/input/fake/fake_input_driver.h"
#include "platform/launcher/config_dialog.h"
#include "platform/launcher/config_ini.h"
#include "platform/launcher/config_input_settings.h"
#include "platform/launcher/kovmsw_config.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovutf8.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The fuzz target's controller set-up.
constexpr uint32_t kPadCount = 4;
constexpr uint32_t kLayoutCount = 2;

bool Save(const std::string& path, const KOVRA_MSW_INPUT_SETTING& settings, const std::string& before = {})
{
    if (!before.empty())
        std::ofstream(path, std::ios::binary) << before;
    KOVRA_MSW_INPUT_SETTING input = settings;
    const KOVRA_MSW_CONFIG_DESC desc{0, u"seeds", nullptr, nullptr, nullptr, 0, 0, &input, nullptr, kLayoutCount,
        kPadCount};
    KOVRA_MSW_CONFIG config{};
    config.desc = &desc;
    KovMswConfigBatch batch;
    batch.set(u"default", u"1");
    _inputSaveSetting(config, batch);
    return batch.write(kovUtf8ToUtf16(path)) == KovIniSave::Saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: launcher_ini_seeds DIRECTORY\n");
        return 2;
    }
    kovBaseInit();
    dinput8::FakeInputDriver driver;
    driver.addPad();
    driver.addPad();

    KOVRA_MSW_INPUT_SETTING bound{};
    bound.keyboardType = 1;
    bound.keyboardKeys[0] = 0x1E;
    bound.keyboardKeys[1] = 300;
    bound.padFlags[0] = 1;
    bound.padInstances[0] = driver.pads[0]->info.instance;
    bound.padCodes[0][0] = 1;
    bound.padAnalog[0][0] = 1;
    bound.padCodes[0][3] = 60;
    bound.padFlags[2] = 1;
    bound.padInstances[2] = driver.pads[1]->info.instance;
    bound.padTypes[2] = 1;
    bound.padCodes[2][1] = 61;
    KOVRA_MSW_INPUT_SETTING stale = bound;
    stale.padTypes[0] = 7;
    stale.padInstances[3] = GUID{9, 9, 9, {9}};
    stale.padFlags[3] = 1;

    const std::string directory = argv[1];
    const bool written = Save(directory + "/bound.ini", bound) && Save(directory + "/stale.ini", stale)
        && Save(directory + "/defaults.ini", KOVRA_MSW_INPUT_SETTING{})
        && Save(directory + "/kept.ini", bound, "; saved by the launcher\r\n[Video]\r\nwidth = \"640\"\r\n\r\n");
    if (!written) {
        std::fprintf(stderr, "launcher_ini_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
