program routines;

function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n
  else Result := Fib(n - 1) + Fib(n - 2);
end;

function Fact(n: Integer): Int64;
begin
  if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1);
end;

procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

function Greet(const Name: string; Greeting: string = 'Hello'; Times: Integer = 1): string;
var i: Integer;
begin
  Result := '';
  for i := 1 to Times do Result := Result + Greeting + ' ' + Name + ';';
end;

procedure Counter(var n: Integer; Step: Integer = 1);
begin
  n := n + Step;
end;

function Outer(x: Integer): Integer;
var k: Integer;
  function Inner(y: Integer): Integer;
  begin
    Inner := y * k + x;
  end;
begin
  k := 10;
  Result := Inner(2) + Inner(3);
end;

function FirstNegative(const a: array of Integer): Integer;
var i: Integer;
begin
  Result := -1;
  for i := 0 to High(a) do
    if a[i] < 0 then begin Result := i; Exit; end;
end;

function Sum(const a: array of Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := Low(a) to High(a) do Result := Result + a[i];
end;

procedure Early(n: Integer);
begin
  if n > 2 then Exit;
  WriteLn('early ', n);
end;

function IsEven(n: Integer): Boolean; forward;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;

function Twice(x: Integer): Integer;
begin
  Exit(x * 2);
end;

var
  a, b, c: Integer;
  arr: array[1..4] of Integer;
begin
  WriteLn(Fib(20), ' ', Fact(15));
  a := 1; b := 2;
  Swap(a, b);
  WriteLn(a, ' ', b);
  WriteLn(Greet('Ann'));
  WriteLn(Greet('Bob', 'Hi', 2));
  c := 5;
  Counter(c);
  Counter(c, 10);
  WriteLn(c);
  WriteLn(Outer(1));
  arr[1] := 3; arr[2] := 5; arr[3] := -1; arr[4] := 7;
  WriteLn(FirstNegative(arr), ' ', Sum(arr), ' ', Sum([1, 2, 3]));
  Early(1); Early(5);
  WriteLn(IsEven(10), ' ', IsOdd(7), ' ', Twice(21));
end.
