// The published presentation's player: builds the presentation from its definition (the
// scene classes publishing wrote) and plays it on a stage clip as the presentation
// engine plays it (see __VQShow), with the theme's actors and the natives they call
// (__VQMovieClip, __VQActor) defined in the movie itself.
stop();
// The stage at its own size from the top left corner, as the Viewer draws it: the movie's
// frame ends a twip short of the stage, and a player that rounds it down would otherwise
// scale every edge off the pixel grid.
Stage.scaleMode = "noScale";
Stage.align = "TL";

// The classes the scene code builds on, named so that they stay in the movie.
var pointClass:Function = __VQPresentationPoint;
var actionClass:Function = __VQPresentationPointAction;
var formatClass:Function = __VQTextFormat;
var actorClass:Function = __VQActor;
__VQMovieClip.Install();
__VQSound.Install();

var definition:__VQPresentationDefinition = new __VQPresentationDefinition();
var headScene:Object = definition.GetPresentationLayout();
var mPresentationMovieClip:MovieClip = _root.createEmptyMovieClip("mPresentationMovieClip", 10);
var show:__VQShow = new __VQShow(mPresentationMovieClip, headScene, definition.mClickToAdvance);

var ticker:MovieClip = _root.createEmptyMovieClip("mShowTicker", 9);
ticker.onEnterFrame = function() {
    show.Tick();
};
var keys:Object = new Object();
keys.onKeyDown = function() {
    show.OnKey(Key.getCode(), Key.getAscii());
};
Key.addListener(keys);
var mouse:Object = new Object();
mouse.onMouseUp = function() {
    show.OnMouseUp();
};
Mouse.addListener(mouse);

if (headScene == null) trace("no scenes");
else show.Start();
