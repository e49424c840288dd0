// The actor that plays a video of the library: a picture actor whose placeholder is
// "mVideo"; the video starts from its first frame when the actor enters and stops when
// it leaves.
class PlainMediaPlayer extends PlainImageActor {
    var VQDisplayName:String = "Plain Video";
    var VQDescription:String = "A framed video from the library that plays while it is on the stage.";
    // Whether the leaving's prompt and panel are on its function (given with the first actor).
    static var kDescribed:Boolean = false;

    function PlainMediaPlayer() {
        super();
        if (!PlainMediaPlayer.kDescribed) {
            PlainActor.DescribeRemoval(PlainMediaPlayer.prototype.VQRemoveActor);
            PlainMediaPlayer.kDescribed = true;
        }
    }

    function MediaMember():String {
        return "mVideo";
    }

    function ShowContent(actionArguments:Object):Void {
        var media:MovieClip = ShowMedia(actionArguments[MediaMember()]);
        if (media == undefined) media = mSlot.mVideo.mMedia;
        media.gotoAndPlay(1);
    }

    function VQRemoveActor(actionArguments:Object, preview:Boolean):Void {
        mSlot.mVideo.mMedia.stop();
        super.VQRemoveActor(actionArguments, preview);
    }
}
