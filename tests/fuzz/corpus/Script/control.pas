program control;
{ a brace comment }
(* a parenthesis-star comment
   over two lines *)
// a line comment
var
  i, j, n: Integer;
  b: Boolean;
begin
  n := 0;
  for i := 1 to 10 do
  begin
    if i mod 2 = 0 then Continue;
    if i > 7 then Break;
    n := n + i;
  end;
  WriteLn('odd sum ', n); // after a statement { not nested }
  WriteLn('a { in a string } (* too *) // and this');
  for i := 5 downto 1 do Write(i, ' ');
  WriteLn;
  i := 0;
  while i < 100 do
  begin
    i := i * 2 + 1;
  end;
  WriteLn('while ', i);
  i := 10;
  repeat
    Dec(i, 3);
  until i < 0;
  WriteLn('repeat ', i);
  for i := 1 to 3 do
    for j := 1 to 3 do
      if (i = j) or (i + j = 4) then Write(i, j, ' ');
  WriteLn;
  for i := 0 to 6 do
    case i of
      0: WriteLn('zero');
      1, 2: WriteLn('one or two');
      3..5: begin Write('three'); WriteLn(' to five') end;
    else
      WriteLn('other ', i);
    end;
  b := (3 > 2) and not (2 > 3);
  WriteLn(b, ' ', not b, ' ', b xor True, ' ', False or b);
  if b then if not b then WriteLn('no') else WriteLn('dangling else');
  for i := 3 to 1 do WriteLn('never');
  j := 0;
  for i := 1 to 5 do Inc(j, i);
  WriteLn('inc ', j);
  n := 0;
  while True do
  begin
    Inc(n);
    if n >= 4 then Break;
  end;
  WriteLn('break ', n);
end.
