var n:Number = 'x';
if (n > ) trace(1);
