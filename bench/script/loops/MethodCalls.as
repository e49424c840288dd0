var Counter;
function run() {
    Counter = function () {};
    Counter.prototype.inc = function () { this.n = this.n + 1; };
    var o = new Counter();
    for (var i = 0; i < 20000; i++) { o.inc(); }
}
run();
