// Reads any bytes as the launcher's ini file and loads the controller
// settings from it, with two pads attached. An empty corpus directory given
// on the command line is seeded with the keys the launcher itself saves.
#include "base/kov/kovbase.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovreport.h"
#include "platform/input/dinput.h"
#include "platform/input/fake/fake_input_driver.h"
#include "platform/launcher/config_input_settings.h"
#include "platform/launcher/kovmsw_config.h"
#include "platform/msw/backend.h"
#include "platform/msw/synthetic_backend.h"
#include "platform/win/msw_dll.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const KOVRA_MSW_INPUT_BUTTON fullButtons[6] = {
    {u"a", 2, 0xCB}, {u"b", 6, 0xC8}, {u"c", 0, 0x2C}, {u"d", 0, 0x2D}, {u"e", 1, 0x01}, {u"f", 3, 0x39}};
const KOVRA_MSW_INPUT_BUTTON shortButtons[2] = {{u"g", 0, 0x1C}, {u"h", 1, 0x0E}};
const KOVRA_MSW_INPUT_TYPE layouts[2] = {{u"full", fullButtons, 6}, {u"short", shortButtons, 2}};
KOVRA_MSW_INPUT_SETTING input{};
KOVRA_MSW_CONFIG_DESC desc{0, u"fuzz", nullptr, nullptr, nullptr, 0, 0, &input, layouts, 2, 4};
std::shared_ptr<dinput8::FakeInputDriver> driver;

// The text our own saving writes for some settings.
std::string savedText(const KOVRA_MSW_INPUT_SETTING& settings)
{
    input = settings;
    KOVRA_MSW_CONFIG config{};
    config.desc = &desc;
    KovMswConfigBatch batch;
    batch.set(u"default", u"1");
    _inputSaveSetting(config, batch);
    // A key set twice keeps its first place and its last value, as in the
    // file the launcher writes.
    std::vector<KOVRA_INI_ENTRY> keys;
    for (const KOVRA_INI_ENTRY& entry : batch.entries()) {
        auto same = std::find_if(keys.begin(), keys.end(), [&](const KOVRA_INI_ENTRY& kept) { return kept.key == entry.key; });
        if (same == keys.end())
            keys.push_back(entry);
        else
            same->value = entry.value;
    }
    std::u16string text = u"[Config]\r\n";
    for (const KOVRA_INI_ENTRY& entry : keys)
        text += entry.key + u"=" + entry.value + u"\r\n";
    return std::string(text.begin(), text.end());
}

void seedEmptyCorpora(int argc, char** argv)
{
    KOVRA_MSW_INPUT_SETTING first{};
    first.keyboardType = 1;
    first.keyboardKeys[0] = 0x1E;
    first.keyboardKeys[1] = 300;
    first.padFlags[0] = 1;
    first.padInstances[0] = driver->pads[0]->info.instance;
    first.padCodes[0][0] = 1;
    first.padAnalog[0][0] = 1;
    first.padCodes[0][3] = 60;
    first.padFlags[2] = 1;
    first.padInstances[2] = driver->pads[1]->info.instance;
    first.padTypes[2] = 1;
    first.padCodes[2][1] = 61;
    KOVRA_MSW_INPUT_SETTING second = first;
    second.padTypes[0] = 7;
    second.padInstances[3] = GUID{9, 9, 9, {9}};
    second.padFlags[3] = 1;
    const std::string seeds[] = {savedText(first), savedText(second), savedText({})};
    for (int i = 1; i < argc; ++i) {
        std::error_code ignored;
        const fs::path directory = argv[i];
        if (argv[i][0] == '-' || !fs::is_directory(directory, ignored) || !fs::is_empty(directory, ignored))
            continue;
        int n = 0;
        for (const std::string& seed : seeds)
            std::ofstream(directory / ("seed" + std::to_string(n++)), std::ios::binary) << seed;
    }
}

fs::path& workDirectory()
{
    static fs::path directory = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-launcher-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return directory;
}

void quiet(int32_t, const char16_t*) {}

int32_t answerYes(void*, const char16_t*, const char16_t*, uint32_t)
{
    return KOV_MSW_ANSWER_YES;
}

void removeWorkDirectory()
{
    std::error_code ignored;
    fs::remove_all(workDirectory(), ignored);
}

fs::path iniPath()
{
    const std::u16string path = _kovMswConfigIniPath();
    return fs::path(std::string(path.begin(), path.end()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("XDG_DATA_HOME", workDirectory().c_str(), 1);
    std::atexit(removeWorkDirectory);
    kovBaseInit();
    kovReportSetSink(quiet);
    kovMswSetMessageBox(answerYes);
    msw::selectBackend(std::make_shared<msw::SyntheticBackend>());
    _kovMswConfigInit();
    driver = std::make_shared<dinput8::FakeInputDriver>();
    driver->addPad();
    driver->addPad().hats = 0;
    dinput8::SelectInputDriver(driver);
    void* made = nullptr;
    if (FAILED(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, &made, nullptr)))
        __builtin_trap();
    kovMswDInput8 = static_cast<IDirectInput8W*>(made);
    seedEmptyCorpora(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fs::create_directories(iniPath().parent_path());
    std::ofstream(iniPath(), std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    input = KOVRA_MSW_INPUT_SETTING{};
    if (kovMswConfigRun(&desc, 0) != KOV_OK)
        __builtin_trap();
    // Whatever the file held, the settings stay within what the game has.
    if (input.keyboardType >= desc.inputTypeCount)
        __builtin_trap();
    for (uint32_t key : input.keyboardKeys) {
        if (key > 255)
            __builtin_trap();
    }
    for (uint32_t pad = 0; pad < KOV_MSW_PAD_COUNT; ++pad) {
        if (!(input.padFlags[pad] & 1))
            continue;
        bool listed = false;
        for (const auto& attached : driver->pads)
            listed = listed || attached->info.instance == input.padInstances[pad];
        if (!listed || input.padTypes[pad] >= desc.inputTypeCount)
            __builtin_trap();
        for (uint32_t code : input.padCodes[pad]) {
            if (code > 60)
                __builtin_trap();
        }
    }
    return 0;
}
