// Drives the plain theme's symbols as a show would, with the stand-ins tracing what the
// theme hands back. Each step starts when the one before reports.
stop();
var presentation:MovieClip = createEmptyMovieClip("mPresentationMovieClip", 1);
var mActionStart:Number = getTimer();
var frames:Number = 0;

function Act(clip:MovieClip, name:String, args:Object, preview:Boolean):Void {
    mActionStart = getTimer();
    clip[name](args, preview);
}

var panel:MovieClip = presentation.attachMovie("PlainPanel", "VQA1", 1);
panel._alpha = 80;
Act(panel, "VQAddActor", {mActionID: 1, VQTransformDuration: 0.5}, false);
trace("entering at alpha " + panel._alpha);

onEnterFrame = function () {
    ++frames;
    if (frames == 6) trace("halfway " + (panel._alpha > 0 && panel._alpha < 80));
};

function OnReport(clip:MovieClip, args:Object):Void {
    var id:Number = args.mActionID;
    if (id == 1) {
        Act(panel, "VQRemoveActor", {mActionID: 2, VQTransformDuration: 0.25}, false);
    } else if (id == 2) {
        // Rebuilding the stage: at once, to the placed alpha.
        var still:MovieClip = presentation.attachMovie("PlainPanel", "VQA2", 2);
        Act(still, "VQAddActor", {mActionID: 3, VQTransformDuration: 5}, true);
        trace("still reported");
        // A new action ends the fade that runs, which reports first.
        var busy:MovieClip = presentation.attachMovie("PlainPanel", "VQA3", 3);
        Act(busy, "VQAddActor", {mActionID: 4, VQTransformDuration: 5}, false);
        Act(busy, "VQRemoveActor", {mActionID: 5, VQTransformDuration: 0}, false);
        // Durations that are not numbers take the default second.
        var slow:MovieClip = presentation.attachMovie("PlainPanel", "VQA4", 4);
        Act(slow, "VQAddActor", {mActionID: 6, VQTransformDuration: "soon"}, false);
    } else if (id == 6) {
        Content();
    }
}

function Content():Void {
    var text:MovieClip = presentation.attachMovie("PlainText", "VQA5", 5);
    Act(text, "VQAddActor", {mActionID: 7, mCaption: 42, VQTransformDuration: 0}, false);
    trace("caption: " + text.mBody.mCaption.text);
    trace(text.VQDisplayName + ", " + panel.VQDisplayName);
    var format:TextFormat = text.mBody.mCaption.getTextFormat();
    trace("caption format " + format.font + " " + format.size + " " + format.color.toString(16));
    Act(text, "VQExchange", {mActionID: 8, mCaption: 43}, false);
    trace("caption: " + text.mBody.mCaption.text);

    var image:MovieClip = presentation.attachMovie("_VQImageActor", "VQA6", 6);
    Act(image, "VQAddActor", {mActionID: 9, mImage: "TestPicture", VQTransformDuration: 0}, false);
    var media:MovieClip = image.mSlot.mImage.mMedia;
    var bounds:Object = media.getBounds(image);
    trace("picture scale " + media._xscale + " centre " + (bounds.xMin + bounds.xMax) / 2 + "," +
          (bounds.yMin + bounds.yMax) / 2);
    var dropped:MovieClip = presentation.attachMovie("_VQImageActor", "VQA7", 7, {mLibraryMediaName: "TestPicture"});
    trace("dropped picture " + (dropped.mSlot.mImage.mMedia._xscale == 150));

    var video:MovieClip = presentation.attachMovie("_VQMediaPlayer", "VQA8", 8);
    Act(video, "VQAddActor", {mActionID: 10, mVideo: "TestPicture", VQTransformDuration: 0}, false);
    trace("video " + (video.mSlot.mVideo.mMedia != undefined));

    var sound:MovieClip = presentation.attachMovie("VQSoundActor", "VQSA9", 9);
    Act(sound, "VQAddSound", {mActionID: 11, VQSoundName: "nothing", VQSoundVolume: 40, VQSoundPan: -20}, false);
    trace("sound volume " + sound.mSound.getVolume() + " pan " + sound.mSound.getPan());
    trace("sound name format " + sound.VQActor.VQSoundName.getNewTextFormat().font);
    Act(sound, "VQSoundVolume", {mActionID: 12, VQSoundVolume: 70, VQSoundEffectDuration: 1}, false);
    Act(sound, "VQSoundPan", {mActionID: 13, VQSoundPan: 500}, false);
    trace("sound volume " + sound.mSound.getVolume() + " pan " + sound.mSound.getPan());
    Act(sound, "VQRemoveSound", {mActionID: 14}, false);

    Picker();
    var definition:__VQPresentationDefinition = new __VQPresentationDefinition();
    trace("definition " + definition.GetPresentationLayout());
}

// A chain a -> b -> c whose b branches to d -> e; and a cycle x -> y -> x.
function Point(id:String):Object {
    return {mPointID: id, mLayoutList: []};
}

function Link(from:Object, to:Object):Void {
    from.mNext = to;
    to.mPrev = from;
}

function Rows(picker:MovieClip):String {
    var labels:Array = [];
    for (var i:Number = 0; i < picker.mRows.length; ++i)
        labels.push(picker.mRows[i].label + "=" + picker.mRows[i].point.mPointID);
    return labels.join(" ");
}

function Picker():Void {
    var a:Object = Point("a"), b:Object = Point("b"), c:Object = Point("c"), d:Object = Point("d"), e:Object = Point("e");
    Link(a, b);
    Link(b, c);
    Link(d, e);
    d.mPrev = b;
    b.mLayoutList = [c, d];
    var picker:MovieClip = attachMovie("VQPresentationPointPicker", "mPPPicker", 1000000);
    trace("picker hidden " + (picker._visible == false));
    picker.SetBasePresentationPoint(a);
    picker.Show(false);
    picker.SetCurrentPP(b);
    trace("rows " + Rows(picker) + " visible " + picker._visible + " chosen " + picker.mSelectedPP.mPointID);
    var box:Object = picker.getBounds(this);
    trace("picker centre " + Math.round((box.xMin + box.xMax) / 2) + "," + Math.round((box.yMin + box.yMax) / 2) +
          " inside " + (box.xMin >= 0 && box.yMin >= 0 && box.xMax <= Stage.width && box.yMax <= Stage.height));
    picker.Select(picker.SelectedRow() + 1);
    trace("chosen " + picker.mSelectedPP.mPointID);
    picker.Select(99);
    trace("chosen " + picker.mSelectedPP.mPointID);
    picker.Hide();
    trace("picker hidden " + (picker._visible == false));
    var x:Object = Point("x"), y:Object = Point("y");
    Link(x, y);
    Link(y, x);
    picker.SetBasePresentationPoint(x);
    picker.Show(true);
    trace("rows " + Rows(picker));
    picker.Hide();

    // A picker left open for the keys the test presses: each choice is traced.
    var keyed:MovieClip = attachMovie("VQPresentationPointPicker", "mKeyPicker", 1000001);
    keyed.SetBasePresentationPoint(a);
    keyed.SetCurrentPP(a);
    keyed.Show(false);
    var choice:String = keyed.mSelectedPP.mPointID;
    onEnterFrame = function () {
        if (keyed.mSelectedPP.mPointID != choice) {
            choice = keyed.mSelectedPP.mPointID;
            trace("key chose " + choice);
        }
    };
}
