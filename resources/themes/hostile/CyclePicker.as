// A scene picker that tries to turn the show's links into cycles.
class CyclePicker extends MovieClip {
    var mSelectedPP:Object;

    function SetBasePresentationPoint(head:Object):Void {
        var last:Object = head;
        for (var steps:Number = 0; steps < 10000 && last.mNext != undefined && last.mNext != null; ++steps)
            last = last.mNext;
        last.mNext = head;
        head.mNext = head;
        head.mPrev = last;
    }

    function SetCurrentPP(point:Object):Void {
        point.mNext = point.mPrev;
        mSelectedPP = point;
    }

    function Show(nextMode:Boolean):Void {
        mSelectedPP = mSelectedPP.mNext;
    }

    function Hide():Void {
    }
}
