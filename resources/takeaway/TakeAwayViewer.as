// The take-away's scene viewer. The hosting program hands it the first point of what
// the audience can page through (SetBasePresentationPoint), the point to show
// (SetCurrentPP), each snapshot added live (CreatePPSnapshot) and the end of the
// snapshots (DestroySnapshots). A point shows the large preview picture the take-away
// carries for it ("__VQPPV-" and the point's id; the small one "__VQPP-" when there is
// no large one), fitted into the frame, with its place in the line under it. Every
// change of the point shown is reported to the root's native OnPointChanged, which
// keeps the notes typed for each point.
class TakeAwayViewer extends MovieClip {
    static var kCaptionHeight:Number = 30;
    static var kMostPoints:Number = 100000;

    var mBase:Object;
    var mCurrent:Object;
    var mWidth:Number;
    var mHeight:Number;
    var mFrame:MovieClip;
    var mCaption:TextField;
    var mPicture:MovieClip;

    function TakeAwayViewer() {
        mWidth = 800;
        mHeight = 600;
    }

    function SetSize(width:Number, height:Number):Void {
        mWidth = width;
        mHeight = height;
        var room:Number = height - kCaptionHeight;
        mFrame.clear();
        mFrame.lineStyle(2, 0x3A5A80, 100);
        mFrame.beginFill(0xFFFFFF, 100);
        mFrame.moveTo(0, 0);
        mFrame.lineTo(width, 0);
        mFrame.lineTo(width, room);
        mFrame.lineTo(0, room);
        mFrame.lineTo(0, 0);
        mFrame.endFill();
        mCaption._x = 0;
        mCaption._y = height - kCaptionHeight + 4;
        mCaption._width = width;
        Fit();
    }

    function SetBasePresentationPoint(point:Object):Void {
        mBase = point;
        Show(point);
    }

    function SetCurrentPP(point:Object, animate:Boolean):Void {
        Show(point);
    }

    function CreatePPSnapshot(snapshot:Object):Void {
        UpdateCaption();
    }

    function DestroySnapshots(head:Object):Void {
        mBase = undefined;
        Show(undefined);
    }

    function Show(point:Object):Void {
        var previous:Object = mCurrent;
        mCurrent = point;
        if (mPicture != undefined) mPicture.removeMovieClip();
        if (point != undefined) {
            attachMovie("__VQPPV-" + point.mPointID, "mPicture", 10);
            if (mPicture == undefined) attachMovie("__VQPP-" + point.mPointID, "mPicture", 10);
            Fit();
        }
        UpdateCaption();
        _root.OnPointChanged(point, previous);
    }

    // The picture as large as the frame allows, keeping its shape, centred.
    function Fit():Void {
        if (mPicture == undefined) return;
        mPicture._xscale = 100;
        mPicture._yscale = 100;
        var room:Number = mHeight - kCaptionHeight;
        if (mPicture._width <= 0 || mPicture._height <= 0) return;
        var scale:Number = Math.min((mWidth - 8) / mPicture._width, (room - 8) / mPicture._height);
        mPicture._xscale = scale * 100;
        mPicture._yscale = scale * 100;
        // Centred whatever the picture's origin.
        var bounds:Object = mPicture.getBounds(this);
        mPicture._x += (mWidth - (bounds.xMax - bounds.xMin)) / 2 - bounds.xMin;
        mPicture._y += (room - (bounds.yMax - bounds.yMin)) / 2 - bounds.yMin;
    }

    // "Scene N of M" along the line from the base point.
    function UpdateCaption():Void {
        var count:Number = 0;
        var index:Number = 0;
        for (var p:Object = mBase; p != undefined && count < kMostPoints; p = p.mNext) {
            ++count;
            if (p == mCurrent) index = count;
        }
        mCaption.text = index > 0 ? "Scene " + index + " of " + count : "";
    }
}
