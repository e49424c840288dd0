// The easing equations of the show's motions, as the engine computes them: each gives
// the value at time t of a motion from b by c over the duration d; p1 is the overshoot of
// the Back forms and the amplitude of the Elastic forms, p2 the period of the Elastic
// forms (undefined when not given). The square roots and arc sines give 0 outside their
// domain, and the circle constants are the engine's single-precision ones.
class __VQEasing {
    static var kHalfPi:Number = 1.5707963705062866;
    static var kPi:Number = 3.1415927410125732;
    static var kTwoPi:Number = 6.2831854820251465;
    static var kBackOvershoot:Number = 1.70158;
    static var kInOutBackOvershoot:Number = 1.5;

    // The families by name, each with its In, Out and InOut forms.
    static var kFamilies:Array = [
        ["linear", "Linear", "Linear", "Linear"], ["quad", "InQuad", "OutQuad", "InOutQuad"],
        ["cubic", "InCubic", "OutCubic", "InOutCubic"], ["quart", "InQuart", "OutQuart", "InOutQuart"],
        ["quint", "InQuint", "OutQuint", "InOutQuint"], ["sine", "InSine", "OutSine", "InOutSine"],
        ["expo", "InExpo", "OutExpo", "InOutExpo"], ["circ", "InCirc", "OutCirc", "InOutCirc"],
        ["elastic", "InElastic", "OutElastic", "InOutElastic"], ["back", "InBack", "OutBack", "InOutBack"],
        ["bounce", "InBounce", "OutBounce", "InOutBounce"]];

    // The equation a motion names (names compared ignoring case; "Linear" ignores the
    // ease), or null when either name is unknown.
    static function Find(equation, ease):Function {
        if (typeof(equation) != "string" || typeof(ease) != "string") return null;
        var family:String = equation.toLowerCase();
        var form:String = ease.toLowerCase();
        for (var i:Number = 0; i < kFamilies.length; ++i) {
            var row:Array = kFamilies[i];
            if (row[0] != family) continue;
            if (i == 0) return __VQEasing[row[1]];
            if (form == "in") return __VQEasing[row[1]];
            if (form == "out") return __VQEasing[row[2]];
            if (form == "inout") return __VQEasing[row[3]];
            return null;
        }
        return null;
    }

    static function Missing(p):Boolean {
        return typeof(p) != "number" || isNaN(p);
    }

    static function Root(x:Number):Number {
        return x < 0 ? 0 : Math.sqrt(x);
    }

    static function ArcSine(x:Number):Number {
        return x < -1 || x > 1 ? 0 : Math.asin(x);
    }

    static function Wave(x:Number):Number {
        return isFinite(x) || isNaN(x) ? Math.sin(x) : 0;
    }

    static function Cosine(x:Number):Number {
        return isFinite(x) || isNaN(x) ? Math.cos(x) : 0;
    }

    static function Linear(t:Number, b:Number, c:Number, d:Number):Number {
        return c * (t / d) + b;
    }

    static function InQuad(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d;
        return c * x * x + b;
    }

    static function OutQuad(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d;
        return -c * x * (x - 2) + b;
    }

    static function InOutQuad(t:Number, b:Number, c:Number, d:Number):Number {
        var y:Number = t / (d / 2);
        if (y < 1) return c / 2 * y * y + b;
        return -c / 2 * ((y - 1) * (y - 3) - 1) + b;
    }

    static function InCubic(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d;
        return c * x * x * x + b;
    }

    static function OutCubic(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d - 1;
        return c * (x * x * x + 1) + b;
    }

    static function InOutCubic(t:Number, b:Number, c:Number, d:Number):Number {
        var y:Number = t / (d / 2);
        if (y < 1) return c / 2 * y * y * y + b;
        y -= 2;
        return c / 2 * (y * y * y + 2) + b;
    }

    static function InQuart(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d;
        return c * x * x * x * x + b;
    }

    static function OutQuart(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d - 1;
        return -c * (x * x * x * x - 1) + b;
    }

    static function InOutQuart(t:Number, b:Number, c:Number, d:Number):Number {
        var y:Number = t / (d / 2);
        if (y < 1) return c / 2 * y * y * y * y + b;
        y -= 2;
        return -c / 2 * (y * y * y * y - 2) + b;
    }

    static function InQuint(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d;
        return c * x * x * x * x * x + b;
    }

    static function OutQuint(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d - 1;
        return c * (x * x * x * x * x + 1) + b;
    }

    static function InOutQuint(t:Number, b:Number, c:Number, d:Number):Number {
        var y:Number = t / (d / 2);
        if (y < 1) return c / 2 * y * y * y * y * y + b;
        y -= 2;
        return c / 2 * (y * y * y * y * y + 2) + b;
    }

    static function InSine(t:Number, b:Number, c:Number, d:Number):Number {
        return -c * Cosine(t / d * kHalfPi) + c + b;
    }

    static function OutSine(t:Number, b:Number, c:Number, d:Number):Number {
        return c * Wave(t / d * kHalfPi) + b;
    }

    static function InOutSine(t:Number, b:Number, c:Number, d:Number):Number {
        return -c / 2 * (Cosine(kPi * t / d) - 1) + b;
    }

    static function InExpo(t:Number, b:Number, c:Number, d:Number):Number {
        if (t == 0) return b;
        return c * Math.pow(2, 10 * (t / d - 1)) + b;
    }

    static function OutExpo(t:Number, b:Number, c:Number, d:Number):Number {
        if (t == d) return b + c;
        return c * (1 - Math.pow(2, -10 * t / d)) + b;
    }

    static function InOutExpo(t:Number, b:Number, c:Number, d:Number):Number {
        if (t == 0) return b;
        if (t == d) return b + c;
        var y:Number = t / (d / 2);
        if (y < 1) return c / 2 * Math.pow(2, 10 * (y - 1)) + b;
        return c / 2 * (2 - Math.pow(2, -10 * (y - 1))) + b;
    }

    static function InCirc(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d;
        return -c * (Root(1 - x * x) - 1) + b;
    }

    static function OutCirc(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d - 1;
        return c * Root(1 - x * x) + b;
    }

    static function InOutCirc(t:Number, b:Number, c:Number, d:Number):Number {
        var y:Number = t / (d / 2);
        if (y < 1) return -c / 2 * (Root(1 - y * y) - 1) + b;
        y -= 2;
        return c / 2 * (Root(1 - y * y) + 1) + b;
    }

    // The period of an Elastic form: p2, or the duration times the factor.
    static function ElasticPeriod(d:Number, p2, factor:Number):Number {
        return Missing(p2) || p2 == 0 ? d * factor : p2;
    }

    // The amplitude and phase of an Elastic form, as [a, s].
    static function ElasticShape(c:Number, period:Number, p1):Array {
        if (Missing(p1) || p1 == 0 || p1 < Math.abs(c)) return [c, period / 4];
        return [p1, period / kTwoPi * ArcSine(c / p1)];
    }

    static function InElastic(t:Number, b:Number, c:Number, d:Number, p1, p2):Number {
        if (t == 0) return b;
        var x:Number = t / d;
        if (x == 1) return b + c;
        var period:Number = ElasticPeriod(d, p2, 0.3);
        var shape:Array = ElasticShape(c, period, p1);
        var u:Number = x - 1;
        return -(shape[0] * Math.pow(2, 10 * u) * Wave((u * d - shape[1]) * kTwoPi / period)) + b;
    }

    static function OutElastic(t:Number, b:Number, c:Number, d:Number, p1, p2):Number {
        if (t == 0) return b;
        var x:Number = t / d;
        if (x == 1) return b + c;
        var period:Number = ElasticPeriod(d, p2, 0.3);
        var shape:Array = ElasticShape(c, period, p1);
        return shape[0] * Math.pow(2, -10 * x) * Wave((x * d - shape[1]) * kTwoPi / period) + c + b;
    }

    static function InOutElastic(t:Number, b:Number, c:Number, d:Number, p1, p2):Number {
        if (t == 0) return b;
        var y:Number = t / (d / 2);
        if (y == 2) return b + c;
        var period:Number = ElasticPeriod(d, p2, 0.44999999999999996);
        var shape:Array = ElasticShape(c, period, p1);
        var u:Number = y - 1;
        var wave:Number = Wave((u * d - shape[1]) * kTwoPi / period);
        if (y < 1) return -0.5 * (shape[0] * Math.pow(2, 10 * u) * wave) + b;
        return shape[0] * Math.pow(2, -10 * u) * wave * 0.5 + c + b;
    }

    static function InBack(t:Number, b:Number, c:Number, d:Number, p1):Number {
        var s:Number = Missing(p1) ? kBackOvershoot : p1;
        var x:Number = t / d;
        return c * x * x * ((s + 1) * x - s) + b;
    }

    static function OutBack(t:Number, b:Number, c:Number, d:Number, p1):Number {
        var s:Number = Missing(p1) ? kBackOvershoot : p1;
        var x:Number = t / d - 1;
        return c * (x * x * ((s + 1) * x + s) + 1) + b;
    }

    static function InOutBack(t:Number, b:Number, c:Number, d:Number, p1):Number {
        var k:Number = (Missing(p1) ? kInOutBackOvershoot : p1) * 1.525;
        var y:Number = t / (d / 2);
        if (y < 1) return c / 2 * (y * y * ((k + 1) * y - k)) + b;
        y -= 2;
        return c / 2 * (y * y * ((k + 1) * y + k) + 2) + b;
    }

    static function BounceValue(t:Number, b:Number, c:Number, d:Number):Number {
        var x:Number = t / d;
        if (x < 1 / 2.75) return c * (7.5625 * x * x) + b;
        if (x < 2 / 2.75) {
            x -= 1.5 / 2.75;
            return c * (7.5625 * x * x + 0.75) + b;
        }
        if (x < 2.5 / 2.75) {
            x -= 2.25 / 2.75;
            return c * (7.5625 * x * x + 0.9375) + b;
        }
        x -= 2.625 / 2.75;
        return c * (7.5625 * x * x + 0.984375) + b;
    }

    static function OutBounce(t:Number, b:Number, c:Number, d:Number):Number {
        return BounceValue(t, b, c, d);
    }

    static function InBounce(t:Number, b:Number, c:Number, d:Number):Number {
        return c - BounceValue(d - t, 0, c, d) + b;
    }

    static function InOutBounce(t:Number, b:Number, c:Number, d:Number):Number {
        if (t < d / 2) return (c - BounceValue(d - t * 2, 0, c, d)) * 0.5 + b;
        return BounceValue(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
    }
}
