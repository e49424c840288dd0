function run() {
    function add(a, b) { return a + b; }
    var r;
    for (var i = 0; i < 20000; i++) { r = add(i, 1); }
}
run();
