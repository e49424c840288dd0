// The published presentation's player: builds the presentation from its definition (the
// scene classes publishing wrote) and shows one scene at a time, its picture fitted to
// the stage. A click, Space, Right or Page Down goes to the next scene of the line, Left
// or Page Up back, Home to the first; a scene with a play delay moves on by itself. Each
// scene shown is traced as "scene <id>", so that a player's trace shows the way taken.
stop();
Stage.scaleMode = "showAll";

var kNoDelay:Number = 4294967295;
// The classes the scene code builds on, named so that they stay in the movie.
var pointClass:Function = __VQPresentationPoint;
var actionClass:Function = __VQPresentationPointAction;
var formatClass:Function = __VQTextFormat;
var definition:__VQPresentationDefinition = new __VQPresentationDefinition();
var headScene:Object = definition.GetPresentationLayout();
var currentScene:Object = null;
var sceneTimer:Number = 0;

function ShowScene(scene:Object):Void {
    if (scene == null) return;
    if (sceneTimer != 0) clearInterval(sceneTimer);
    sceneTimer = 0;
    currentScene = scene;
    var picture:MovieClip = _root.attachMovie("__VQPP-" + scene.mPointID, "mScene", 10);
    if (picture == undefined) {
        _root.createEmptyMovieClip("mScene", 10);
        trace("scene " + scene.mPointID + " without a picture");
    } else {
        var width:Number = picture._width;
        var height:Number = picture._height;
        if (width > 0 && height > 0) {
            var scale:Number = Math.min(Stage.width / width, Stage.height / height);
            picture._xscale = picture._yscale = scale * 100;
            // The picture's own origin may lie anywhere in it: its bounds place it.
            var bounds:Object = picture.getBounds(picture);
            picture._x = (Stage.width - width * scale) / 2 - bounds.xMin * scale;
            picture._y = (Stage.height - height * scale) / 2 - bounds.yMin * scale;
        }
        trace("scene " + scene.mPointID);
    }
    var delay:Number = scene.mAutoPlayDelay;
    if (scene.mNext != null && delay != undefined && delay != kNoDelay && delay >= 0)
        sceneTimer = setInterval(NextScene, Math.max(delay, 1));
}

function NextScene():Void {
    if (currentScene != null && currentScene.mNext != null) ShowScene(currentScene.mNext);
}

function PreviousScene():Void {
    if (currentScene != null && currentScene.mPrev != null) ShowScene(currentScene.mPrev);
}

var keys:Object = new Object();
keys.onKeyDown = function() {
    var code:Number = Key.getCode();
    if (code == Key.SPACE || code == Key.RIGHT || code == Key.PGDN) NextScene();
    else if (code == Key.LEFT || code == Key.PGUP) PreviousScene();
    else if (code == Key.HOME) ShowScene(headScene);
};
Key.addListener(keys);
var mouse:Object = new Object();
mouse.onMouseDown = function() {
    NextScene();
};
Mouse.addListener(mouse);

if (headScene == null) trace("no scenes");
else ShowScene(headScene);
