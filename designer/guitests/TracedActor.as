// An actor that says when it is made.
class TracedActor extends __VQActor {
    function TracedActor() {
        super();
        trace("TracedActor made");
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
