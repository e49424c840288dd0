// The actor that shows a picture of the library: the media slot "mSlot" holds the
// placeholder "mImage" and the box "mContentBounds" the picture is fitted into. The
// picture is the action's media (under the placeholder's name) or, for an actor the
// stage made for a dropped picture, its "mLibraryMediaName".
class PlainImageActor extends PlainActor {
    var VQDisplayName:String = "Plain Picture";
    var VQDescription:String = "A framed picture from the library that fades in and out.";
    var mSlot:MovieClip;
    var mLibraryMediaName:String;

    function PlainImageActor() {
        super();
        if (!PlainImageActor.kDescribed) PlainImageActor.kDescribed = PlainImageActor.DescribeActions();
        mSlot.mContentBounds._visible = false;
        ShowMedia(mLibraryMediaName);
    }

    // Whether the exchange's prompt is on its function (given with the first actor).
    static var kDescribed:Boolean = false;

    static function DescribeActions():Boolean {
        PlainPanels.Describe(PlainImageActor.prototype.VQExchange, "Change the Media", undefined);
        return true;
    }

    // The placeholder's instance name: the action's member that names the media.
    function MediaMember():String {
        return "mImage";
    }

    function ShowContent(actionArguments:Object):Void {
        ShowMedia(actionArguments[MediaMember()]);
    }

    // New media for the actor, at once.
    function VQExchange(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        Report(actionArguments);
    }

    // Attaches the named library symbol in the placeholder, fitted into the content box
    // and centred in it; the media shown so far goes. Returns the new clip.
    function ShowMedia(name):MovieClip {
        if (typeof(name) != "string" || name == "") return undefined;
        var holder:MovieClip = mSlot[MediaMember()];
        var media:MovieClip = holder.attachMovie(name, "mMedia", 1);
        if (media == undefined) return undefined;
        var box:MovieClip = mSlot.mContentBounds;
        var width:Number = media._width;
        var height:Number = media._height;
        if (width > 0 && height > 0 && box._width > 0 && box._height > 0) {
            var scale:Number = Math.min(box._width / width, box._height / height);
            media._xscale = media._yscale = scale * 100;
        }
        var bounds:Object = media.getBounds(holder);
        var boxBounds:Object = box.getBounds(holder);
        media._x += (boxBounds.xMin + boxBounds.xMax) / 2 - (bounds.xMin + bounds.xMax) / 2;
        media._y += (boxBounds.yMin + boxBounds.yMax) / 2 - (bounds.yMin + bounds.yMax) / 2;
        return media;
    }
}
