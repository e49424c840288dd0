// A scene of the published presentation. The scene classes extend it and fill its
// members in their constructors.
dynamic class __VQPresentationPoint {
    var mNext:__VQPresentationPoint;
    var mPrev:__VQPresentationPoint;
    var mPointID:String;
    var mLayoutList:Array;
    var mActionList:Array;
    var mActorState:Array;
    var mAutoPlayDelay:Number;
    var mMaxLayoutChildren:Number;

    function __VQPresentationPoint() {
        mLayoutList = new Array();
        mActionList = new Array();
    }
}
