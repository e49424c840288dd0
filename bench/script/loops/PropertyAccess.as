function run() {
    var o = {a: 1, b: 2, count: 0};
    for (var i = 0; i < 20000; i++) { o.count = o.count + 1; }
}
run();
