// An actor whose actions report at once.
class QuickActor extends __VQActor {
    function QuickActor() {
        super();
    }

    function VQAddActor(actionArguments:Object, preview:Boolean):Void {
        VQCallSequenceCallback(actionArguments);
    }

    function VQRemoveActor(actionArguments:Object, preview:Boolean):Void {
        VQCallSequenceCallback(actionArguments);
    }

    function VQPreview(actionArguments:Object, preview:Boolean):Void {
        VQCallSequenceCallback(actionArguments);
    }
}
