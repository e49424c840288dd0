// Installs the interpreter as the runner of the SWF model's action blocks: a DoAction
// or DoInitAction executed on a display object of a player runs at frame level on it.

#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionInterpreter.h"
#include "script/player/VQActionPlayer.h"
#include "swf/action/VQRenderActionRunner.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderServices.h"

namespace {
class VQActionRunnerHook final : public VQRenderActionRunner {
public:
    void RunFrameActions(VQRenderDoAction& block, VQRenderDisplayServices* clip) override {
        auto* object = dynamic_cast<VQRenderActionObject*>(clip);
        if (!object || !object->IsCounted()) return;
        VQActionPlayer* player = object->GetOwner();
        if (!player || player->IsShuttingDown()) return;
        VQActionBlockRef script = VQActionEngine::Get().GetBlockFor(block.GetSharedBytes(), block.HasAnsiTexts());
        VQActionInterpreter::Execute(*player, object, script);
    }
};

VQActionRunnerHook g_hook;
const bool g_installed = [] {
    VQRenderDoAction::SetActionRunner(&g_hook);
    return true;
}();
}  // namespace
