// Delphi: the runtime's messages read as Delphi's, where Free Pascal words them otherwise
program delphi_messages;
uses SysUtils;
var
  n: Integer;
  x: Double;
begin
  try
    n := StrToInt('12x');
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    x := StrToFloat('1.2.3');
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  n := 0;
  try
    n := 10 div n;
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  WriteLn(1.5);
  WriteLn(-0.25);
end.
