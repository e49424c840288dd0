// An actor that calls the presentation's callback without its arguments and with a
// number as the actor, and reports without arguments, before it reports properly.
class CarelessActor extends __VQActor {
    function CarelessActor() {
        super();
    }

    function VQAddActor(actionArguments:Object, preview:Boolean):Void {
        var presentation:Object = _root.mPresentationMovieClip;
        presentation.VQSequenceCallback(this);
        presentation.VQSequenceCallback(7, actionArguments);
        this["VQCallSequenceCallback"]();
        VQCallSequenceCallback(actionArguments);
    }
}
