// The placeholder actor of the support elements: it shows at once and leaves at once,
// and reports each action finished so a scene that uses it never waits.
class VQPlaceholderActor extends __VQActor {
    var VQDisplayName:String = "Placeholder";
    var VQDescription:String = "Stands in for an actor the theme does not have.";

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
