// The plain theme's text style: dark text in the device sans font.
class PlainStyle {
    static var kTextColor:Number = 0x202020;

    // A text format of the style at the size (pixels); its members are set one by one,
    // since the player's TextFormat constructor takes no settings.
    static function Format(size:Number):TextFormat {
        var format:TextFormat = new TextFormat();
        format.font = "_sans";
        format.size = size;
        format.color = kTextColor;
        return format;
    }
}
