// The property panels of the plain theme's actions: what the author can set for an
// action in the Studio. A property object holds the category's name and its panels; a
// panel is an array of items, each naming the action variable it sets (the member the
// actor reads from its action's arguments) and holding its default value, whose type
// picks the control: a boolean a check box, a Date a date picker, a Color a colour
// button, a TextFormat the font tools, a string or a number an edit box, an integer with
// a range a slider, an array a list (of bitmaps of the theme: a gallery). An item with a
// title alone is a label, one whose value is null a separator.
class PlainPanels {
    static function Properties(category:String, panels:Array):Object {
        return {VQCategoryName: category, VQPanels: panels};
    }

    static function Panel(name:String, items:Array):Array {
        items.VQPanelName = name;
        return items;
    }

    static function Item(title:String, variable:String, value, tip:String):Object {
        return {VQTitle: title, VQVariableName: variable, VQValue: value, VQDescriptionTitle: tip, VQDescription: tip};
    }

    // A fade's length in seconds.
    static function Seconds(defaultSeconds:Number):Object {
        return Item("Seconds", "VQTransformDuration", defaultSeconds, "How long the change takes, in seconds");
    }

    // A whole number chosen on a slider from lowest to highest.
    static function Slider(title:String, variable:String, value:Number, lowest:Number, highest:Number, tip:String):Object {
        var item:Object = Item(title, variable, value, tip);
        item.VQUseSlider = true;
        item.VQMinimumValue = lowest;
        item.VQMaximumValue = highest;
        item.VQSliderWidth = 120;
        return item;
    }

    // One of the texts; the variable holds the index chosen.
    static function Choice(title:String, variable:String, texts:Array, chosen:Number, tip:String):Object {
        var item:Object = Item(title, variable, texts, tip);
        item.VQInitialValue = chosen;
        return item;
    }

    // A colour (0xRRGGBB); the colour button starts at it.
    static function Colour(title:String, variable:String, rgb:Number, tip:String):Object {
        var colour:Color = new Color();
        colour.VQInitialColor = rgb * 256 + 0xFF;
        return Item(title, variable, colour, tip);
    }

    static function Label(title:String):Object {
        return {VQTitle: title};
    }

    static function Separator():Object {
        return {VQValue: null};
    }

    // Gives the action its menu prompt and property object.
    static function Describe(action:Function, prompt:String, properties:Object):Void {
        if (prompt != undefined) action.VQMenuPrompt = prompt;
        action.VQProperties = properties;
    }
}
