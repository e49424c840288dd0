function run() { var a = []; for (var i = 0; i < 20000; i++) { a.push(i); } }
run();
