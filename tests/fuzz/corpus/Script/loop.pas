var i: Integer;
begin
  i := 0;
  while True do Inc(i);
end.
