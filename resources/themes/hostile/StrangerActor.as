// An actor that first reports an arguments object the show never gave it.
class StrangerActor extends __VQActor {
    function StrangerActor() {
        super();
    }

    function VQAddActor(actionArguments:Object, preview:Boolean):Void {
        VQCallSequenceCallback(new Object());
        VQCallSequenceCallback(actionArguments);
    }
}
