#pragma once
// The script extensions a presentation gives the theme movie's scripts. The presentation
// renderer installs them once on its player when it is constructed; tests install them on
// any player. On the built-in prototypes: the extension natives of String, Date, Color
// and Array and the easing natives of Math, and "allocator" members so that new makes
// the extended objects (VQRenderActionStringEx, ...DateEx, ...ColorEx, ...ArrayEx,
// ...SoundEx, VQRenderActionMathEx). On the global object: the classes "__VQSound" (the
// built-in Sound constructor, the extended Sound allocator, the Sound methods) and
// "__VQMath" (the easing natives and the Math methods).

class VQActionPlayer;

void VQInstallScriptExtensions(VQActionPlayer& player);

