// The System's start-up: window, input, trackers, music and the parameter file.

#include "game/system/system.h"

#include "game/config/config.h"
#include "game/input/input_engine.h"
#include "game/net/net_config.h"
#include "game/net/net_cross.h"
#include "game/report/game_report.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovini.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovmsw.h"
#include "platform/msw/main_window.h"
#include "sound/bgm_player.h"

#include <array>

namespace {

constexpr uint16_t WINDOW_ICON = 105;
// Units of the "bgmMute" setting, its terminator included.
constexpr size_t MUTE_SETTING_CAPACITY = 10;

KOVRA_INPUT_DEVICE deviceOf(KOVRA_MSW_INPUT* record)
{
    return KOVRA_INPUT_DEVICE{record, kovMswInputPoll, kovMswInputGetCount, kovMswInputIsAnalog, kovMswInputGetValue};
}

} // namespace

void System::init(Config* config)
{
    config_ = config;
    // Before the window, so the set-up's dialogs stand on their own.
    const uint32_t loungeMode = netConfig(*this);
    createWindow();
    createDevice();
    sound_.Create(window_->hwnd);
    seVolume_.fill(1.0f);
    resetRenderer();
    createInput(loungeMode != NET_MODE_NONE);
    createTrackers(loungeMode);
    createMusic();
    readParameterFile();
    flags_ |= FLAG_SAVE_PARAMETERS;
}

void System::createWindow()
{
    const KOVRA_MSW_WINDOW_DESC desc{KOV_MSW_WINDOW_NO_VIDEO, WINDOW_ICON, config_->title, &config_->video,
        &config_->input};
    if (window_) {
        kovMswWindowDestroy(window_);
        window_ = nullptr;
    }
    window_ = kovMswWindowCreate(&desc);
    if (!window_)
        gameFatal(u"Error: [%s] メインウインドウが作成できませんでした。", "System::init");
    kovMswMainWindow = window_->hwnd;
}

void System::createInput(bool networkPlay)
{
    input_ = std::make_unique<InputEngine>(*manager_);
    if (KOVRA_MSW_INPUT* keyboard = window_->keyboard)
        input_->setKeyboard(deviceOf(keyboard), keyboard->type);
    // In network play only the local player has inputs: pad 0 beside the
    // keyboard.
    const uint32_t padCount = networkPlay ? 1 : KOV_MSW_PAD_COUNT;
    for (uint32_t n = 0; n < padCount; ++n) {
        if (KOVRA_MSW_INPUT* pad = window_->pads[n])
            input_->setPad(n, deviceOf(pad), pad->type);
    }
}

void System::createTrackers(uint32_t loungeMode)
{
    // In network play the peer sends the local row and gives back both
    // players' synced inputs, which the trackers of players 0 and 1 read.
    if (loungeMode == NET_MODE_HOST)
        net_ = std::make_unique<NetCrossServer>(input_->rowDevice(0), *this);
    else if (loungeMode == NET_MODE_JOIN)
        net_ = std::make_unique<NetCrossClient>(input_->rowDevice(0), *this);
    for (uint32_t k = 0; k < PLAYER_COUNT; ++k) {
        KOVRA_INPUT_DEVICE device{};
        if (net_) {
            if (!net_->getInputDevice(k, device))
                continue;
        } else if (k != 0 && !input_->hasPad(k)) {
            continue;
        } else {
            device = input_->rowDevice(k);
        }
        std::unique_ptr<KOVRA_INPUT> tracker =
            kovInputCreate(KOVRA_INPUT_DESC{&device, DOUBLE_PRESS_FRAMES, FULL_PRESS_FRAMES});
        if (!tracker)
            gameFatal(u"Error: [%s] 内部エラー(can't create input engine)", "System::init");
        setTracker(k, std::move(tracker));
    }
}

std::u16string System::readDebugSetting(const char16_t* key, size_t capacity) const
{
    std::u16string value(capacity, u'\0');
    value.resize(kovIniGetString(u"debug", key, u"", value.data(), capacity, _kovMswConfigGetIniPath().c_str()));
    return value;
}

void System::createMusic()
{
    std::u16string mute = readDebugSetting(u"bgmMute", MUTE_SETTING_CAPACITY);
    kovStrToLower(mute.data());
    music_ = std::make_unique<BgmPlayer>(sound_, seVolume_, mute == u"true");
}

void System::readParameterFile()
{
    std::array<char16_t, KOV_MSW_PATH_CAPACITY> path;
    _kovMswGetAppDataPath(path.data(), u"prm");
    // Read as missing, it would be replaced by the save at the end.
    if (kovFileIsNotRegular(path.data()))
        gameFatal(u"Error: [%s] parameter file \"%ls\" is not a regular file that can be read", "System::init",
            _kovMswOsPath(path.data()));
    if (kovFileExists(path.data()) != KOV_OK) {
        kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] parameter file \"%ls\" isn't exist", "System::init", path.data());
        return;
    }
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] load paramete file \"%ls\"", "System::init", path.data());
    loadParameters(path.data());
}
