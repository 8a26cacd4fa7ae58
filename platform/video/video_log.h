#pragma once

struct KOVRA_MSW_VIDEO;

// Writes what the new device is to the log (information level): adapter,
// formats, size, texture limits, memory, presentation and shaders.
void _kovMswVideoLogDevice(const KOVRA_MSW_VIDEO* video, bool vertexShader, bool pixelShader);
