#pragma once

#include "base/dbtl/rcptr.h"
#include "platform/input/kovinput.h"
#include "render/device/l3ddevice.h"
#include "sound/dsnd_manager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Engine;
class BgmPlayer;
class InputEngine;
class L3DRenderer;
class Net;
class ScriptVMManager;
struct Config;
struct KOVRA_MSW_WINDOW;

// The one long-lived object of the game between start-up and shut-down: it
// owns the main window, the 3D device, the sound manager, the renderer of
// the running engine, the input engine with the players' button trackers,
// the network peer, the parameters that survive between runs, and the
// current and next engine.
class System {
public:
    static constexpr uint32_t PLAYER_COUNT = 4;
    static constexpr uint32_t FLAG_SAVE_PARAMETERS = 0x1;
    static constexpr uint32_t FLAG_QUIT = 0x2;
    // Frames of the trackers' double-press and full-press windows.
    static constexpr uint32_t DOUBLE_PRESS_FRAMES = 20;
    static constexpr uint32_t FULL_PRESS_FRAMES = 10;
    // Volume types of the sound effects.
    static constexpr uint32_t SE_TYPE_COUNT = 3;

    // The newest System is the one whose parameters are saved when the
    // display is lost (the process then ends at once, without the shut-down
    // that would save them), once its running engine has abandoned its run,
    // which never reaches its end.
    System();
    // Releases everything in order; saving the parameters is shutdown()'s
    // job, since a destructor cannot report a failure.
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The network set-up in lounge mode, then window, device, sound,
    // renderer, input, the network peer, trackers, music and the parameter
    // file; every failure is a level-0 report.
    void init(Config* config);
    // Runs the pending engines one after the other until none is pending,
    // with a new renderer after each.
    void run();
    // The per-frame step of the frame loop: window messages, input, the
    // network exchange or the close button, one script collection step.
    void pollFrame();
    // In lounge mode (during the network set-up and play): every waiting
    // lounge record; a stop record sets the quit request.
    void pollLounge();
    // Saves the parameter file when init got that far; a failure is a
    // level-0 report and keeps the previous file.
    void shutdown();
    // Reads a key of the ini section "debug" (an empty text when missing),
    // cut to capacity - 1 units.
    std::u16string readDebugSetting(const char16_t* key, size_t capacity) const;
    // Stops the music, then replaces the renderer by a new one on the
    // device, set up from "sys/renderer.csa" of the resource pack, so that
    // nothing of an engine's renderer outlives it.
    void resetRenderer();

    // The engine to run after the current one; the System takes it.
    void setNextEngine(Engine* engine);
    Engine* currentEngine() const { return current_.get(); }

    uint32_t flags() const { return flags_; }
    bool isQuitRequested() const { return (flags_ & FLAG_QUIT) != 0; }
    void requestQuit() { flags_ |= FLAG_QUIT; }

    Config* config() const { return config_; }
    // The configuration without the rest of init (which sets it too), for
    // the parts that need only it, such as the network set-up.
    void setConfig(Config* config) { config_ = config; }
    ScriptVMManager& manager() { return *manager_; }
    KOVRA_MSW_WINDOW* window() const { return window_; }
    L3DDevice& device() { return device_; }
    dbtl::DsndManager& sound() { return sound_; }
    // Empty before the first resetRenderer.
    const dbtl::rcptr<L3DRenderer>& renderer() const { return renderer_; }
    // The volumes of the sound-effect types, which every new renderer's
    // sound-effect manager takes.
    float seVolume(uint32_t type) const { return seVolume_[type]; }
    void setSeVolume(uint32_t type, float volume) { seVolume_[type] = volume; }
    InputEngine* input() const { return input_.get(); }
    Net* net() const { return net_.get(); }
    // Null before init.
    BgmPlayer* music() const { return music_.get(); }
    // A network peer for the frame loop; the System takes it.
    void setNet(std::unique_ptr<Net> net);
    // A music player in place of the one init makes (null removes it); the
    // System takes it.
    void setMusic(std::unique_ptr<BgmPlayer> music);
    KOVRA_INPUT* tracker(uint32_t player) const { return trackers_[player].get(); }
    // Installs the button tracker of a player's input slot (null removes
    // it); engines made afterwards read that slot through it.
    void setTracker(uint32_t player, std::unique_ptr<KOVRA_INPUT> tracker);

    // Grow to n entries (new integers 0, new strings empty); a smaller n
    // changes nothing.
    void resizeIntegerParameters(uint32_t n);
    void resizeStringParameters(uint32_t n);
    std::vector<int32_t>& integerParameters() { return integers_; }
    std::vector<std::u16string>& stringParameters() { return strings_; }
    // Reads the parameter file at `path` (big-endian counts, values and
    // UTF-16 strings, which keep every unit of their length, NULs too); a
    // short or lying file is a level-0 report.
    void loadParameters(const char16_t* path);
    // Writes the parameter file through a temporary file beside it, so a
    // failed save leaves the previous file as it was.
    void saveParameters(const char16_t* path);

private:
    void createWindow();
    // The configured adapter, display mode and creation flags.
    void createDevice();
    void createInput(bool networkPlay);
    // Muted when the ini key "bgmMute" of "debug" is "true" in any case.
    void createMusic();
    void createTrackers(uint32_t loungeMode);
    void readParameterFile();

    Config* config_ = nullptr;
    uint32_t flags_ = 0;
    std::unique_ptr<ScriptVMManager> manager_;
    KOVRA_MSW_WINDOW* window_ = nullptr;
    L3DDevice device_;
    dbtl::DsndManager sound_;
    dbtl::rcptr<L3DRenderer> renderer_;
    std::unique_ptr<InputEngine> input_;
    std::unique_ptr<Net> net_;
    std::array<std::unique_ptr<KOVRA_INPUT>, PLAYER_COUNT> trackers_;
    std::unique_ptr<BgmPlayer> music_;
    std::vector<int32_t> integers_;
    std::vector<std::u16string> strings_;
    std::array<float, SE_TYPE_COUNT> seVolume_{1.0f, 1.0f, 1.0f};
    std::unique_ptr<Engine> current_;
    std::unique_ptr<Engine> next_;
};

// The game's System while it exists, null before and after.
extern System* gSystem;
