program misc;
uses SysUtils;
type
  TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TPair = record
    Key: string;
    Value: Integer;
  end;
  TPairs = array of TPair;
var
  day: TDay;
  pairs: TPairs;
  i, total: Integer;
  weekend: set of TDay;
  matrix: array[1..3] of array[1..3] of Double;
  c: Char;
  s: string;

function SumPairs(const p: TPairs): Integer;
var k: Integer;
begin
  Result := 0;
  for k := 0 to High(p) do Result := Result + p[k].Value;
end;

procedure Accumulate(var acc: Integer; n: Integer);
  procedure AddOne;
  begin
    acc := acc + 1;
  end;
var k: Integer;
begin
  for k := 1 to n do AddOne;
end;

function Describe(d: TDay): string;
begin
  case d of
    Mon..Fri: Result := 'work';
    Sat, Sun: Result := 'rest';
  end;
end;

begin
  weekend := [Sat, Sun];
  for day := Mon to Sun do
    if day in weekend then Write(Ord(day), ' ');
  WriteLn;
  WriteLn(Describe(Wed), ' ', Describe(Sun), ' ', Ord(Pred(Sun)), ' ', Ord(Low(TDay)));
  SetLength(pairs, 3);
  for i := 0 to 2 do
  begin
    pairs[i].Key := 'k' + IntToStr(i);
    pairs[i].Value := (i + 1) * 10;
  end;
  WriteLn(SumPairs(pairs), ' ', pairs[2].Key);
  total := 5;
  Accumulate(total, 4);
  WriteLn(total);
  for i := 1 to 3 do matrix[i][i] := i * 1.5;
  WriteLn(matrix[2][2]:0:2, ' ', matrix[1][2]:0:2);
  s := '';
  for c := 'z' downto 'w' do s := s + c;
  WriteLn(s, ' ', UpperCase(s));
  c := 'a';
  Inc(c, 2);
  WriteLn(c, ' ', Ord(c) - Ord('a'));
  s := 'abc';
  s := s + s;
  WriteLn(s, ' ', Length(s));
  i := 0;
  repeat
    i := i + 3;
    if i = 9 then Continue;
    Write(i, ',');
  until i >= 15;
  WriteLn;
  WriteLn(Integer(Wed), ' ', Ord(True), ' ', Char(66), ' ', Boolean(1));
  WriteLn(5 in [1..10], ' ', 11 in [1..10], ' ', 'x' in ['a', 'x']);
  WriteLn(High(TDay) = Sun, ' ', Succ(Mon) < Wed);
end.
