program arithmetic;
var
  a, b: Integer;
  x: Double;
  big: Int64;
  by: Byte;
  w: Word;
begin
  a := 17; b := 5;
  WriteLn(a + b * 2, ' ', (a + b) * 2, ' ', a - b - 3);
  WriteLn(a div b, ' ', a mod b, ' ', -a div b, ' ', -a mod b, ' ', a div -b, ' ', a mod -b);
  WriteLn(a and b, ' ', a or b, ' ', a xor b, ' ', not a);
  WriteLn(1 shl 10, ' ', 1024 shr 3, ' ', a shl 2 + 1);
  x := a / b;
  WriteLn(x:0:4, ' ', (a / 4):8:2, '|');
  WriteLn(-7 + 3 * -2, ' ', 2 * 3 + 4 * 5 - 6 div 2);
  big := 3000000000;
  big := big * 3;
  WriteLn(big, ' ', big div 7, ' ', High(Int64), ' ', Low(Integer));
  by := 250;
  by := by + 10;
  WriteLn(by);
  w := 0;
  w := w - 1;
  WriteLn(w);
  WriteLn(MaxInt, ' ', High(Byte), ' ', Low(ShortInt), ' ', High(Word));
  WriteLn(Abs(-5), ' ', Abs(-2.5):0:1, ' ', Odd(7), ' ', Odd(8));
  WriteLn(Round(2.5), ' ', Round(3.5), ' ', Round(-2.5), ' ', Round(2.6), ' ', Trunc(-2.7), ' ', Trunc(2.7));
  WriteLn(7 / 2 * 2:0:2, ' ', 10 - 2 - 3, ' ', 100 div 10 div 5);
  WriteLn($FF, ' ', $10 + 1, ' ', 1E3:0:1, ' ', 2.5E-1:0:3);
end.
