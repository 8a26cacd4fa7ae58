// Launcher: the information text, put together from its platform, video and controller parts.

#include "platform/launcher/config_dialog.h"

#include "platform/launcher/config_input_text.h"
#include "platform/launcher/config_platform.h"
#include "platform/launcher/config_video.h"

std::u16string _kovMswConfigMakeInfo(const KOVRA_MSW_CONFIG& config, const char16_t* header)
{
    std::u16string text = header ? header : u"";
    if (config.desc->logHeader)
        text += config.desc->logHeader;
    text += _kovMswConfigPlatformInfo(_kovMswConfigPlatformFacts());
    text += _videoMakeInfo(config);
    text += _inputMakeInfo(config);
    return text;
}
