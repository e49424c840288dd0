// An actor of a published show: the base of a theme's actor classes. Its constructor
// gives the actor its sequence members and announces it to the show, which then runs
// the actor's entry.
dynamic class __VQActor extends __VQMovieClip {
    var VQActor:Boolean;
    var mUniqueInstanceID:Number;
    var mSequenceIntervalID:Number;
    var mSequenceActionVariables:Object;
    var mSequenceActionName:String;
    var mParentActor:MovieClip;
    var mDoSequenceCallback:Boolean;

    function __VQActor() {
        super();
        mSequenceIntervalID = -1;
        mSequenceActionVariables = null;
        mSequenceActionName = "";
        mParentActor = null;
        mDoSequenceCallback = true;
        __VQShow.sCurrent.OnActorConstructed(this);
    }
}
