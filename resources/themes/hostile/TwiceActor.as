// An actor that reports each action twice.
class TwiceActor extends __VQActor {
    function TwiceActor() {
        super();
    }

    function VQAddActor(actionArguments:Object, preview:Boolean):Void {
        VQCallSequenceCallback(actionArguments);
        VQCallSequenceCallback(actionArguments);
    }
}
