program strings;
var
  s, t: string;
  c: Char;
  i, n: Integer;
begin
  s := 'Hello';
  t := s + ', ' + 'World' + '!';
  WriteLn(t, ' ', Length(t));
  WriteLn(s[1], s[Length(s)], ' ', Ord(s[2]));
  s[1] := 'J';
  WriteLn(s);
  WriteLn('It''s', ' ', '''', ' ', Length(''''));
  WriteLn('A'#66'C', ' ', #72#105, ' ', Length(#13#10));
  c := 'x';
  s := c + c;
  WriteLn(s, ' ', Ord(c), ' ', Chr(Ord(c) + 1), ' ', Succ(c), ' ', Pred(c));
  WriteLn('abc' < 'abd', ' ', 'abc' = 'abc', ' ', 'B' > 'A', ' ', 'ab' < 'abc', ' ', 'Z' < 'a');
  n := 0;
  for i := 1 to Length(t) do
    if t[i] = 'o' then Inc(n);
  WriteLn('o count ', n);
  s := '';
  for c := 'a' to 'e' do s := s + c;
  WriteLn(s);
  s := '';
  for i := 1 to 5 do s := s + Chr(Ord('0') + i);
  WriteLn(s);
  SetLength(s, 3);
  WriteLn(s, ' ', Length(s));
  WriteLn('[', '':3, 'x':4, ']');
  WriteLn('中文' + '字', ' ', Length('中文'));
  if 'a' in ['a'..'z'] then WriteLn('lower');
  c := 'Q';
  case c of
    'A'..'M': WriteLn('first half');
    'N'..'Z': WriteLn('second half');
  end;
end.
