// The take-away's root timeline: lays the viewer, the buttons and the notes area out on
// the stage, whatever its size. The hosting program adds the natives OnButtonPressed and
// OnPointChanged to this clip.
stop();
var kMargin:Number = 20;
var kButtonsHeight:Number = 36;
var kButtonGap:Number = 100;
var kNotesHeight:Number = 150;

var stageWidth:Number = Stage.width;
var stageHeight:Number = Stage.height;
var viewerHeight:Number = stageHeight - 4 * kMargin - kButtonsHeight - kNotesHeight;

mPPVParent._x = kMargin;
mPPVParent._y = kMargin;
mPPVParent.mPPViewer.SetSize(stageWidth - 2 * kMargin, viewerHeight);

var buttonsY:Number = 2 * kMargin + viewerHeight + kButtonsHeight / 2;
var buttons:Array = [mBeginButton, mPrevButton, mPlayPauseButton, mNextButton, mEndButton];
for (var i:Number = 0; i < buttons.length; ++i) {
    buttons[i]._x = stageWidth / 2 + (i - 2) * kButtonGap;
    buttons[i]._y = buttonsY;
}

mTextArea._x = kMargin;
mTextArea._y = 3 * kMargin + viewerHeight + kButtonsHeight;
mTextArea.label._width = stageWidth - 2 * kMargin;
mTextArea.label._height = kNotesHeight - 24;
