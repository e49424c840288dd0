// Reads the plain theme's design elements as the Studio reads them: the display name and
// description, every sequence action the actor has (standard and custom) with its menu
// prompt, short name and property panels, and the content slots among its named clips.
// Then runs each action as the analysis does (no duration given) and traces after how
// many tenths of a second it reports.
stop();
var presentation:MovieClip = createEmptyMovieClip("mPresentationMovieClip", 1);
var mActionStart:Number = getTimer();
var kStandard:Array = ["VQAddActor", "VQExchange", "VQAddContent", "VQRemoveContent", "VQPreview", "VQRemoveActor"];
var kSymbols:Array = ["PlainPanel", "PlainText", "PlainTitle", "PlainBulletSlide", "_VQImageActor", "_VQMediaPlayer"];

// The control an item's value picks.
function Control(item:Object):String {
    var value = item.VQValue;
    if (value === null) return "separator";
    if (value === undefined) return "label " + item.VQTitle;
    var what:String = "";
    if (typeof(value) == "boolean") what = "check " + value;
    else if (value instanceof Date) what = "date " + value.getFullYear() + " " + item.VQDateTimeMode;
    else if (value instanceof Color) what = "colour " + Math.floor(value.VQInitialColor / 256).toString(16);
    else if (value instanceof TextFormat) what = "font " + value.font + " " + value.size + " " + item.VQTextFormatMode;
    else if (value instanceof Array) what = "list " + value.join("/") + " at " + item.VQInitialValue;
    else if (typeof(value) == "string") what = "text \"" + value + "\"";
    else if (typeof(value) == "number" && item.VQUseSlider == true)
        what = "slider " + value + " in " + item.VQMinimumValue + ".." + item.VQMaximumValue;
    else if (typeof(value) == "number") what = "number " + value;
    else what = "unknown " + typeof(value);
    return item.VQVariableName + ": " + what + " \"" + item.VQTitle + "\"";
}

function Panels(properties:Object):Void {
    if (properties == undefined) return;
    trace("    category " + properties.VQCategoryName);
    var panels:Array = properties.VQPanels;
    for (var p:Number = 0; p < panels.length; ++p) {
        trace("      panel " + panels[p].VQPanelName);
        for (var i:Number = 0; i < panels[p].length; ++i) trace("        " + Control(panels[p][i]));
    }
}

// The named clips below the clip, by name, and what each slot holds: an editable text
// field (a text slot), or a named clip beside "mContentBounds" (a media slot).
function Slots(clip:MovieClip, path:String):Void {
    var names:Array = [];
    for (var name:String in clip)
        if (clip[name] instanceof MovieClip && clip[name]._parent == clip) names.push(name);
    names.sort();
    for (var n:Number = 0; n < names.length; ++n) {
        var child:MovieClip = clip[names[n]];
        var here:String = path == "" ? names[n] : path + "." + names[n];
        var fields:Array = [];
        for (var k:String in child)
            if (child[k] instanceof TextField && child[k].type == "input") fields.push(k);
        if (fields.length > 0) {
            trace("  text slot " + here + ": " + fields.join(",") + " up to " + child[fields[0]].VQMaximumPointSize);
        } else if (child.mContentBounds != undefined && names[n] != "mContentBounds") {
            trace("  media slot " + here + " in a box of " + Math.round(child.mContentBounds._width) + "x" +
                  Math.round(child.mContentBounds._height));
        }
        Slots(child, here);
    }
}

// The actions to run after the description, each with the actor that has it.
var runs:Array = [];

for (var s:Number = 0; s < kSymbols.length; ++s) {
    var actor:MovieClip = presentation.attachMovie(kSymbols[s], "VQA" + s, s + 1);
    trace(kSymbols[s] + ": " + actor.VQDisplayName + " - " + actor.VQDescription);
    for (var a:Number = 0; a < kStandard.length; ++a) {
        var action:Function = actor[kStandard[a]];
        if (typeof(action) != "function") continue;
        trace("  " + kStandard[a] + (action.VQMenuPrompt != undefined ? " \"" + action.VQMenuPrompt + "\"" : ""));
        Panels(action.VQProperties);
        if (kStandard[a] != "VQRemoveActor") runs.push({actor: actor, name: kStandard[a]});
    }
    var custom:Array = actor.VQCustomActions;
    for (var c:Number = 0; c < custom.length; ++c) {
        var name:String = custom[c].VQActionName;
        var shortName = custom[c].VQShortName;
        trace("  custom " + name + " \"" + custom[c].VQMenuPrompt + "\" short " +
              (shortName == undefined ? "none" : "\"" + shortName + "\"") + " on slots " +
              (custom[c].VQParseContainers == true));
        Panels(actor[name].VQProperties);
        runs.push({actor: actor, name: name});
    }
    runs.push({actor: actor, name: "VQRemoveActor"});
    Slots(actor, "");
}

var next:Number = 0;
function RunNext():Void {
    if (next >= runs.length) return;
    var run:Object = runs[next];
    mActionStart = getTimer();
    run.actor[run.name]({mActionID: -1, __VQActionName__: run.name}, false);
}

function OnReport(clip:MovieClip, args:Object):Void {
    var run:Object = runs[next];
    var tenths:Number = Math.floor((getTimer() - mActionStart) / 100);
    trace("  " + run.actor._name + " " + run.name + " reports after " + tenths / 10);
    ++next;
    RunNext();
}
RunNext();
