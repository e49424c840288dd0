function run() {
    var s = "";
    for (var i = 0; i < 20000; i++) { s = s + "x"; if (!(s.length < 256)) { s = ""; } }
}
run();
