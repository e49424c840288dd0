#!/usr/bin/env python3
"""Independent reference values of the easing equations.

Written from the published easing equations (the t, b, c, d form with the optional
overshoot, amplitude and period), with this engine's constants: pi/2, pi and 2 pi in
single precision widened to double, the InOutBack default overshoot 1.5, and 0.0 for
a square root of a negative number. Writes one line per case:

    name t b c d p1 p2 value

with "-" for an extra parameter that is not given. Run it from this folder to remake
fixtures/easing/reference_values.txt.
"""

import math
import os
import struct


def single(x):
    return struct.unpack('f', struct.pack('f', x))[0]


HALF_PI = single(math.pi / 2)
PI = single(math.pi)
TWO_PI = single(2 * math.pi)


def root(x):
    return 0.0 if x < 0 else math.sqrt(x)


def linear(t, b, c, d, p1, p2):
    return c * t / d + b


def in_quad(t, b, c, d, p1, p2):
    t /= d
    return c * t * t + b


def out_quad(t, b, c, d, p1, p2):
    t /= d
    return -c * t * (t - 2) + b


def in_out_quad(t, b, c, d, p1, p2):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t + b
    t -= 1
    return -c / 2 * (t * (t - 2) - 1) + b


def in_cubic(t, b, c, d, p1, p2):
    t /= d
    return c * t ** 3 + b


def out_cubic(t, b, c, d, p1, p2):
    t = t / d - 1
    return c * (t ** 3 + 1) + b


def in_out_cubic(t, b, c, d, p1, p2):
    t /= d / 2
    if t < 1:
        return c / 2 * t ** 3 + b
    t -= 2
    return c / 2 * (t ** 3 + 2) + b


def in_quart(t, b, c, d, p1, p2):
    t /= d
    return c * t ** 4 + b


def out_quart(t, b, c, d, p1, p2):
    t = t / d - 1
    return -c * (t ** 4 - 1) + b


def in_out_quart(t, b, c, d, p1, p2):
    t /= d / 2
    if t < 1:
        return c / 2 * t ** 4 + b
    t -= 2
    return -c / 2 * (t ** 4 - 2) + b


def in_quint(t, b, c, d, p1, p2):
    t /= d
    return c * t ** 5 + b


def out_quint(t, b, c, d, p1, p2):
    t = t / d - 1
    return c * (t ** 5 + 1) + b


def in_out_quint(t, b, c, d, p1, p2):
    t /= d / 2
    if t < 1:
        return c / 2 * t ** 5 + b
    t -= 2
    return c / 2 * (t ** 5 + 2) + b


def in_sine(t, b, c, d, p1, p2):
    return -c * math.cos(t / d * HALF_PI) + c + b


def out_sine(t, b, c, d, p1, p2):
    return c * math.sin(t / d * HALF_PI) + b


def in_out_sine(t, b, c, d, p1, p2):
    return -c / 2 * (math.cos(PI * t / d) - 1) + b


def in_expo(t, b, c, d, p1, p2):
    return b if t == 0 else c * 2 ** (10 * (t / d - 1)) + b


def out_expo(t, b, c, d, p1, p2):
    return b + c if t == d else c * (-(2 ** (-10 * t / d)) + 1) + b


def in_out_expo(t, b, c, d, p1, p2):
    if t == 0:
        return b
    if t == d:
        return b + c
    t /= d / 2
    if t < 1:
        return c / 2 * 2 ** (10 * (t - 1)) + b
    t -= 1
    return c / 2 * (-(2 ** (-10 * t)) + 2) + b


def in_circ(t, b, c, d, p1, p2):
    t /= d
    return -c * (root(1 - t * t) - 1) + b


def out_circ(t, b, c, d, p1, p2):
    t = t / d - 1
    return c * root(1 - t * t) + b


def in_out_circ(t, b, c, d, p1, p2):
    t /= d / 2
    if t < 1:
        return -c / 2 * (root(1 - t * t) - 1) + b
    t -= 2
    return c / 2 * (root(1 - t * t) + 1) + b


def elastic_shape(c, p, a):
    if not a or a < abs(c):
        return c, p / 4
    return a, p / TWO_PI * math.asin(c / a)


def in_elastic(t, b, c, d, a, p):
    if t == 0:
        return b
    t /= d
    if t == 1:
        return b + c
    if not p:
        p = d * .3
    a, s = elastic_shape(c, p, a)
    t -= 1
    return -(a * 2 ** (10 * t) * math.sin((t * d - s) * TWO_PI / p)) + b


def out_elastic(t, b, c, d, a, p):
    if t == 0:
        return b
    t /= d
    if t == 1:
        return b + c
    if not p:
        p = d * .3
    a, s = elastic_shape(c, p, a)
    return a * 2 ** (-10 * t) * math.sin((t * d - s) * TWO_PI / p) + c + b


def in_out_elastic(t, b, c, d, a, p):
    if t == 0:
        return b
    t /= d / 2
    if t == 2:
        return b + c
    if not p:
        p = d * (.3 * 1.5)
    a, s = elastic_shape(c, p, a)
    t -= 1
    if t < 0:
        return -.5 * (a * 2 ** (10 * t) * math.sin((t * d - s) * TWO_PI / p)) + b
    return a * 2 ** (-10 * t) * math.sin((t * d - s) * TWO_PI / p) * .5 + c + b


def in_back(t, b, c, d, s, p2):
    if s is None:
        s = 1.70158
    t /= d
    return c * t * t * ((s + 1) * t - s) + b


def out_back(t, b, c, d, s, p2):
    if s is None:
        s = 1.70158
    t = t / d - 1
    return c * (t * t * ((s + 1) * t + s) + 1) + b


def in_out_back(t, b, c, d, s, p2):
    if s is None:
        s = 1.5
    s *= 1.525
    t /= d / 2
    if t < 1:
        return c / 2 * (t * t * ((s + 1) * t - s)) + b
    t -= 2
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b


def out_bounce(t, b, c, d, p1=None, p2=None):
    t /= d
    if t < 1 / 2.75:
        return c * (7.5625 * t * t) + b
    if t < 2 / 2.75:
        t -= 1.5 / 2.75
        return c * (7.5625 * t * t + .75) + b
    if t < 2.5 / 2.75:
        t -= 2.25 / 2.75
        return c * (7.5625 * t * t + .9375) + b
    t -= 2.625 / 2.75
    return c * (7.5625 * t * t + .984375) + b


def in_bounce(t, b, c, d, p1, p2):
    return c - out_bounce(d - t, 0, c, d) + b


def in_out_bounce(t, b, c, d, p1, p2):
    if t < d / 2:
        return in_bounce(t * 2, 0, c, d, None, None) * .5 + b
    return out_bounce(t * 2 - d, 0, c, d) * .5 + c * .5 + b


EQUATIONS = [
    ('Linear', linear), ('InQuad', in_quad), ('OutQuad', out_quad), ('InOutQuad', in_out_quad),
    ('InCubic', in_cubic), ('OutCubic', out_cubic), ('InOutCubic', in_out_cubic),
    ('InQuart', in_quart), ('OutQuart', out_quart), ('InOutQuart', in_out_quart),
    ('InQuint', in_quint), ('OutQuint', out_quint), ('InOutQuint', in_out_quint),
    ('InSine', in_sine), ('OutSine', out_sine), ('InOutSine', in_out_sine),
    ('InExpo', in_expo), ('OutExpo', out_expo), ('InOutExpo', in_out_expo),
    ('InCirc', in_circ), ('OutCirc', out_circ), ('InOutCirc', in_out_circ),
    ('InElastic', in_elastic), ('OutElastic', out_elastic), ('InOutElastic', in_out_elastic),
    ('InBack', in_back), ('OutBack', out_back), ('InOutBack', in_out_back),
    ('InBounce', in_bounce), ('OutBounce', out_bounce), ('InOutBounce', in_out_bounce),
]

# Start, change and duration; elapsed times from a little before the start to a little
# after the end in tenths of the duration; extra parameters per family.
STARTS = [(0.0, 1.0, 1.0), (0.0, 100.0, 2.0), (-50.0, 30.0, 0.75), (10.0, -40.0, 3.0), (5.0, 0.0, 4.0)]
TIMES = [-0.1, 0.0, 0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75, 0.8, 0.9, 1.0, 1.1]
BACK_PARAMETERS = [(None, None), (0.0, None), (2.5, None)]
ELASTIC_PARAMETERS = [(None, None), (0.0, 0.0), (150.0, None), (None, 0.4), (150.0, 0.5), (0.5, 0.25)]


def text(value):
    return '-' if value is None else repr(float(value))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, 'fixtures', 'easing', 'reference_values.txt')
    lines = []
    for name, function in EQUATIONS:
        if 'Elastic' in name:
            parameters = ELASTIC_PARAMETERS
        elif 'Back' in name:
            parameters = BACK_PARAMETERS
        else:
            parameters = [(None, None)]
        for b, c, d in STARTS:
            for fraction in TIMES:
                t = d * fraction
                for p1, p2 in parameters:
                    value = function(t, b, c, d, p1, p2)
                    lines.append(' '.join([name, text(t), text(b), text(c), text(d), text(p1), text(p2),
                                           repr(value)]))
    with open(path, 'w') as out:
        out.write('# name t b c d p1 p2 value (made by easing_reference.py)\n')
        out.write('\n'.join(lines) + '\n')
    print(len(lines), 'cases written to', path)


if __name__ == '__main__':
    main()
