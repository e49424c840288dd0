#pragma once
// Installs the TextField class on a player: the global "TextField" (new TextField() makes
// a field without parent; TextField() as a function does nothing) with its prototype,
// the prototype of type 26, and the clip's createTextField on the MovieClip prototype.

class VQRenderActionObject;
class VQRenderer;

void VQInstallTextFieldClass(VQRenderer* player, VQRenderActionObject* clipPrototype);
