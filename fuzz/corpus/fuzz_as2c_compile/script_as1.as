/:x = 5; trace(/:x);
tellTarget ('_root') { play(); }
ifFrameLoaded(2) { gotoAndStop(2); }
gotoAndPlay('label');
trace(substring('hello', 2, 3) add chr(65) add ord('a') add length('abc') add int(4.5) add random(3));
setProperty('_root', _alpha, 50); trace(getProperty(_root, _x));
duplicateMovieClip('a', 'b', 1); removeMovieClip('b'); startDrag('c', true, 0, 0, 10, 10); stopDrag();
getURL('x.html', '_blank', 'POST'); loadMovieNum('a.swf', 2); fscommand('quit');
