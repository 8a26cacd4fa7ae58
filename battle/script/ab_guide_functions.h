#pragma once

class ScriptVM;

namespace ab {

// The natives of a guide script beyond the sprite and common sets, in this
// order: guideGetTarget, guideGetDrawType, guideGetDrawTarget,
// guideGetScreenPos, systemGetCurrentFps, systemIsNetSync,
// systemGetNetSyncDelay, playerGetName, playerGetParameterValue,
// playerGetParameterRate, playerGetParameterRange, playerGetDamageTarget,
// spriteCreateSystemImage, spriteCreateStageImage, spriteCreatePlayerImage,
// spriteCreateDynamicImage, spriteCreateFont, spriteCreateRenderer,
// ctrlIsDevice, ctrlGetEvent, bgmSetVolume, bgmFadeout, bgmPlaySound. The
// machine's actor is the Guide.
void bindGuideFunctions(ScriptVM& machine);

} // namespace ab
