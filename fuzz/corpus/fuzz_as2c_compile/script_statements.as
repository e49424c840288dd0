var x = 1;
function f(a, b) { var c = a + b; return c * 2; }
for (var i = 0; i < 3; i++) { if (i == 1) continue; trace(f(i, x)); }
while (x < 10) { x += 3; }
do { x--; } while (x > 5);
switch (x) { case 1: trace('one'); break; default: trace('d'); }
