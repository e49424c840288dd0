// Stand-in for the player's actor class: the members its constructor gives, and the
// announcement traced.
dynamic class __VQActor extends __VQMovieClip {
    var mSequenceIntervalID:Number;
    var mDoSequenceCallback:Boolean;

    function __VQActor() {
        mSequenceIntervalID = -1;
        mDoSequenceCallback = true;
        trace("announce " + _name);
    }
}
