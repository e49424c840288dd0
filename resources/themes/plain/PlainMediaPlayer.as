// The actor that plays a video of the library: a picture actor whose placeholder is
// "mVideo"; the video starts from its first frame when the actor enters and stops when
// it leaves.
class PlainMediaPlayer extends PlainImageActor {
    function PlainMediaPlayer() {
        super();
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
