program varianttypes;
uses SysUtils, Variants;
var
  v, w: Variant;
  i: Integer;
  s: string;
  d: Double;
  b: Boolean;
begin
  v := 10;
  w := 32;
  WriteLn(v + w, ' ', v * w, ' ', w - v, ' ', w div v, ' ', w mod v);
  v := '5';
  i := v;
  WriteLn(i + 1);
  v := 2.5;
  d := v * 2;
  WriteLn(d:0:2);
  v := 'abc';
  w := 'def';
  s := v + w;
  WriteLn(s, ' ', v < w, ' ', v = 'abc');
  v := True;
  b := v;
  WriteLn(b, ' ', not b);
  v := 7;
  s := v;
  WriteLn(s + '!');
  v := 3;
  if v > 2 then WriteLn('greater');
  v := 'text';
  try
    i := v;
  except
    on E: Exception do WriteLn('conversion failed: ', E.ClassName);
  end;
  v := Null;
  WriteLn(VarIsNull(v), ' ', VarIsNull(v + 1));
  v := Unassigned;
  WriteLn(VarIsEmpty(v), ' ', VarToStr(v), '|');
  v := 41;
  Inc(i);
  v := v + 1;
  WriteLn(v);
end.
