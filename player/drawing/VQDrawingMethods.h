#pragma once
// The drawing methods of the MovieClip prototype: lineStyle, beginFill,
// beginGradientFill, moveTo, lineTo, curveTo, endFill and clear.

class VQRenderActionObject;

void VQInstallDrawingMethods(VQRenderActionObject* prototype);
