// The scene picker of a show. The show hands it the first scene and the scene on screen;
// the picker lists the scenes (the main line "Scene 1", "Scene 2" ..., the scenes of a
// branch under the scene it starts from: "Scene 2.1.1" ...), the Up and Down arrows (or
// a click) choose one, and the show reads the choice from "mSelectedPP" when Enter is
// pressed. Points are only read, never rewired.
class PlainPointPicker extends MovieClip {
    static var kRowHeight:Number = 24;
    static var kWidth:Number = 320;
    // Bounds on what a list walks: rows in all, and branches inside branches.
    static var kMostRows:Number = 500;
    static var kDeepestBranch:Number = 8;

    var mSelectedPP:Object;
    var mBase:Object;
    var mNextMode:Boolean;
    var mRows:Array;        // {point, label}, in list order
    var mFirstShown:Number; // the row at the top of the window
    var mListening:Boolean;
    var mShownRows:Number;  // row clips on show

    function PlainPointPicker() {
        mRows = [];
        mFirstShown = 0;
        mListening = false;
        mShownRows = 0;
        _visible = false;
    }

    // The show's first scene, when the show starts.
    function SetBasePresentationPoint(point:Object):Void {
        mBase = point;
    }

    // The scene on screen when the picker opens; the choice starts there.
    function SetCurrentPP(point:Object):Void {
        mSelectedPP = point;
        if (_visible) DrawList();
    }

    // Opens the picker; nextMode: the show goes to the scene after the one chosen.
    function Show(nextMode:Boolean):Void {
        mNextMode = nextMode == true;
        CollectRows();
        _visible = true;
        if (!mListening) {
            Key.addListener(this);
            mListening = true;
        }
        DrawList();
    }

    function Hide():Void {
        _visible = false;
        if (mListening) {
            Key.removeListener(this);
            mListening = false;
        }
        ClearList();
    }

    function onKeyDown():Void {
        if (!_visible) return;
        var code:Number = Key.getCode();
        var row:Number = SelectedRow();
        if (code == Key.UP) row = row - 1;
        else if (code == Key.DOWN) row = row + 1;
        else if (code == Key.HOME) row = 0;
        else if (code == Key.END) row = mRows.length - 1;
        else if (code == Key.PGUP) row = row - VisibleRows();
        else if (code == Key.PGDN) row = row + VisibleRows();
        else return;
        Select(row);
    }

    function Select(row:Number):Void {
        if (mRows.length == 0) return;
        row = Math.max(0, Math.min(mRows.length - 1, row));
        mSelectedPP = mRows[row].point;
        DrawList();
    }

    function SelectedRow():Number {
        for (var i:Number = 0; i < mRows.length; ++i)
            if (mRows[i].point == mSelectedPP) return i;
        return 0;
    }

    // The rows: the main line from the first scene, each branch after the scene it
    // starts from. A scene met again (a theme may have rewired the links) ends its line.
    function CollectRows():Void {
        mRows = [];
        var seen:Object = {};
        AddLine(mBase, "Scene ", seen, 0);
    }

    function AddLine(point:Object, prefix:String, seen:Object, depth:Number):Void {
        var index:Number = 1;
        while (point != undefined && point != null && mRows.length < kMostRows) {
            var id:String = String(point.mPointID);
            if (seen[id] == true) return;
            seen[id] = true;
            var label:String = prefix + index;
            mRows.push({point: point, label: label});
            var branches:Array = point.mLayoutList;
            if (depth < kDeepestBranch && branches != undefined) {
                for (var k:Number = 1; k < branches.length; ++k)
                    AddLine(branches[k], label + "." + k + ".", seen, depth + 1);
            }
            point = point.mNext;
            ++index;
        }
    }

    static function StageWidth():Number {
        return Stage.width > 0 ? Stage.width : 800;
    }

    static function StageHeight():Number {
        return Stage.height > 0 ? Stage.height : 600;
    }

    function VisibleRows():Number {
        return Math.max(3, Math.floor((StageHeight() - 120) / kRowHeight));
    }

    function ClearList():Void {
        clear();
        for (var i:Number = 0; i < mShownRows; ++i) this["mRow" + i].removeMovieClip();
        mShownRows = 0;
        this["mTitle"].removeTextField();
    }

    function DrawList():Void {
        ClearList();
        var visible:Number = Math.min(VisibleRows(), mRows.length);
        var selected:Number = SelectedRow();
        if (selected < mFirstShown) mFirstShown = selected;
        if (selected >= mFirstShown + visible) mFirstShown = selected - visible + 1;
        mFirstShown = Math.max(0, Math.min(mFirstShown, mRows.length - visible));
        var height:Number = (visible + 2) * kRowHeight;
        var left:Number = Math.round((StageWidth() - kWidth) / 2);
        var top:Number = Math.round((StageHeight() - height) / 2);
        lineStyle(2, 0x3A5A80, 100);
        beginFill(0xFFFFFF, 100);
        Box(left, top, kWidth, height);
        endFill();
        var format:TextFormat = PlainStyle.Format(16);
        createTextField("mTitle", 1, left + 12, top + 6, kWidth - 24, kRowHeight);
        var title:TextField = this["mTitle"];
        title.selectable = false;
        title.setNewTextFormat(format);
        title.text = mNextMode ? "Go to the scene after:" : "Go to scene:";
        for (var i:Number = 0; i < visible; ++i) {
            var row:Number = mFirstShown + i;
            var y:Number = top + (i + 1.5) * kRowHeight;
            if (row == selected) {
                lineStyle(0, 0x3A5A80, 0);
                beginFill(0xD6E2F0, 100);
                Box(left + 6, y, kWidth - 12, kRowHeight);
                endFill();
            }
            var clip:MovieClip = createEmptyMovieClip("mRow" + i, 10 + i);
            mShownRows = i + 1;
            clip.createTextField("mLabel", 1, left + 16, y + 2, kWidth - 32, kRowHeight - 4);
            var field:TextField = clip["mLabel"];
            field.selectable = false;
            field.setNewTextFormat(format);
            field.text = mRows[row].label;
            clip.mRow = row;
            clip.mPicker = this;
            clip.onRelease = function() {
                this.mPicker.Select(this.mRow);
            };
        }
    }

    function Box(x:Number, y:Number, width:Number, height:Number):Void {
        moveTo(x, y);
        lineTo(x + width, y);
        lineTo(x + width, y + height);
        lineTo(x, y + height);
        lineTo(x, y);
    }
}
