program types;
type
  TColor = (Red, Green, Blue);
  TColors = set of TColor;
  TPoint = record
    X, Y: Integer;
    Name: string;
  end;
  TGrid = array[0..2, 0..2] of Integer;
  TInts = array of Integer;
const
  Names: array[0..2] of string = ('red', 'green', 'blue');
  Limit = 10 * 2 + 1;
  Title = 'Types' + '!';
var
  c: TColor;
  cs: TColors;
  p, q: TPoint;
  g: TGrid;
  d: TInts;
  i, j: Integer;
  digits: set of Byte;

procedure Move(var pt: TPoint; dx: Integer);
begin
  pt.X := pt.X + dx;
end;

function MakePoint(x, y: Integer): TPoint;
begin
  Result.X := x;
  Result.Y := y;
  Result.Name := 'made';
end;

begin
  WriteLn(Title, ' ', Limit);
  c := Green;
  WriteLn(Ord(c), ' ', Names[Ord(c)], ' ', Ord(High(TColor)), ' ', c = Green, ' ', c < Blue);
  c := Succ(c);
  WriteLn(Names[Ord(c)]);
  cs := [Red, Blue];
  WriteLn(Red in cs, ' ', Green in cs);
  Include(cs, Green);
  Exclude(cs, Red);
  WriteLn(Red in cs, ' ', Green in cs, ' ', Blue in cs);
  cs := cs + [Red] - [Blue];
  for c := Red to Blue do
    if c in cs then Write(Names[Ord(c)], ' ');
  WriteLn;
  WriteLn([Red, Green] = [Green, Red], ' ', [Red] <= [Red, Blue], ' ', [Red, Blue] * [Blue] = [Blue]);
  digits := [1, 3, 5..7];
  for i := 0 to 9 do if i in digits then Write(i);
  WriteLn;
  p.X := 1; p.Y := 2; p.Name := 'p';
  q := p;
  q.X := 100;
  Move(p, 5);
  WriteLn(p.X, ' ', p.Y, ' ', p.Name, ' ', q.X);
  p := MakePoint(7, 8);
  WriteLn(p.X, ' ', p.Y, ' ', p.Name);
  with p do
  begin
    X := X * 2;
    Name := Name + '!';
  end;
  WriteLn(p.X, ' ', p.Name);
  for i := 0 to 2 do
    for j := 0 to 2 do
      g[i, j] := i * 3 + j;
  WriteLn(g[1, 2], ' ', g[2][0], ' ', Length(g));
  SetLength(d, 5);
  for i := 0 to High(d) do d[i] := i * i;
  WriteLn(Length(d), ' ', d[4], ' ', Low(d), ' ', High(d));
  SetLength(d, 2);
  WriteLn(Length(d), ' ', d[1]);
end.
