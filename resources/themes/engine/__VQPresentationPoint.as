// Declaration only: the class of the playback points a show hands to the theme.
intrinsic dynamic class __VQPresentationPoint {
    var mNext:__VQPresentationPoint;
    var mPrev:__VQPresentationPoint;
    var mPointID:String;
    var mLayoutList:Array;
    var mMaxLayoutChildren:Number;
}
