// The take-away's root timeline: lays the viewer, the buttons and the notes area out on
// the stage, whatever its size, with the notes where the layout puts them (kNotesPlace,
// set by the frame's first script: "none", "bottom", "top", "left" or "right"). The
// hosting program adds the natives OnButtonPressed and OnPointChanged to this clip.
stop();
var kMargin:Number = 20;
var kButtonsHeight:Number = 36;
var kButtonGap:Number = 100;
var kNotesHeight:Number = 150;  // notes above or below the viewer
var kNotesWidth:Number = 380;   // notes beside it
var kNotesHeadingHeight:Number = 24;

var stageWidth:Number = Stage.width;
var stageHeight:Number = Stage.height;
var notesPlace:String = kNotesPlace == undefined ? "bottom" : kNotesPlace;
var notesBeside:Boolean = notesPlace == "left" || notesPlace == "right";
var notesAcross:Boolean = notesPlace == "top" || notesPlace == "bottom";

// The viewer and the buttons under it take what the notes leave.
var viewerWidth:Number = stageWidth - 2 * kMargin - (notesBeside ? kNotesWidth + kMargin : 0);
var viewerHeight:Number = stageHeight - 3 * kMargin - kButtonsHeight - (notesAcross ? kNotesHeight + kMargin : 0);
var viewerX:Number = kMargin + (notesPlace == "left" ? kNotesWidth + kMargin : 0);
var viewerY:Number = kMargin + (notesPlace == "top" ? kNotesHeight + kMargin : 0);

mPPVParent._x = viewerX;
mPPVParent._y = viewerY;
mPPVParent.mPPViewer.SetSize(viewerWidth, viewerHeight);

var buttonsY:Number = viewerY + viewerHeight + kMargin + kButtonsHeight / 2;
var buttons:Array = [mBeginButton, mPrevButton, mPlayPauseButton, mNextButton, mEndButton];
for (var i:Number = 0; i < buttons.length; ++i) {
    buttons[i]._x = viewerX + viewerWidth / 2 + (i - 2) * kButtonGap;
    buttons[i]._y = buttonsY;
}

var notesWidth:Number = notesBeside ? kNotesWidth : stageWidth - 2 * kMargin;
var notesHeight:Number = notesBeside ? stageHeight - 2 * kMargin : kNotesHeight;
mTextArea._x = notesPlace == "right" ? stageWidth - kMargin - kNotesWidth : kMargin;
mTextArea._y = notesPlace == "bottom" ? buttonsY + kButtonsHeight / 2 + kMargin : kMargin;
mTextArea.label._width = notesWidth;
mTextArea.label._height = notesHeight - kNotesHeadingHeight;
// Without notes the area stays (the program reads its field) but is not shown.
mTextArea._visible = notesPlace != "none";
