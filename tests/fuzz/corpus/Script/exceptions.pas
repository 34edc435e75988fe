program exceptions;
uses SysUtils;

procedure Fail(const Msg: string);
begin
  raise Exception.Create(Msg);
end;

function SafeDiv(a, b: Integer): Integer;
begin
  try
    Result := a div b;
  except
    on E: EDivByZero do
    begin
      WriteLn('caught: ', E.Message);
      Result := 0;
    end;
  end;
end;

var
  n: Integer;
begin
  try
    Fail('first');
  except
    on E: Exception do WriteLn('E: ', E.Message, ' ', E.ClassName);
  end;
  WriteLn(SafeDiv(10, 2), ' ', SafeDiv(1, 0));
  try
    try
      WriteLn('body');
      Fail('inner');
    finally
      WriteLn('finally runs');
    end;
  except
    on E: Exception do WriteLn('outer got ', E.Message);
  end;
  try
    try
      Fail('again');
    except
      WriteLn('re-raise');
      raise;
    end;
  except
    on E: Exception do WriteLn('second handler ', E.Message);
  end;
  n := 0;
  try
    n := StrToInt('12x');
  except
    on E: EConvertError do WriteLn('convert: ', E.ClassName);
  end;
  try
    raise EConvertError.Create('custom');
  except
    on E: EDivByZero do WriteLn('wrong');
    on E: Exception do WriteLn('generic ', E.ClassName, ' ', E.Message);
  end;
  try
    n := n + 1;
  finally
    WriteLn('finally without error ', n);
  end;
  try
    Fail('bare');
  except
    WriteLn('bare handler');
  end;
end.
