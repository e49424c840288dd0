// An actor of the plain movie clip class that announces itself, without the members the
// player's actor class would give it. Its actions report at once.
class LoneActor extends MovieClip {
    function LoneActor() {
        this["VQExecuteAddActor"]();
    }

    function VQAddActor(actionArguments:Object, preview:Boolean):Void {
        this["VQCallSequenceCallback"](actionArguments);
    }

    function VQRemoveActor(actionArguments:Object, preview:Boolean):Void {
        this["VQCallSequenceCallback"](actionArguments);
    }
}
