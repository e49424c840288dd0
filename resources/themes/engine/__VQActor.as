// Declaration only: the actor class the presentation player defines. Its constructor
// gives the actor its sequence members and announces it to the show.
intrinsic dynamic class __VQActor extends __VQMovieClip {
    var VQActor:Boolean;
    var mUniqueInstanceID:Number;
    var mSequenceIntervalID:Number;
    var mSequenceActionVariables:Object;
    var mSequenceActionName:String;
    var mParentActor:MovieClip;
    var mDoSequenceCallback:Boolean;
}
