var Ini: TIniFile; i: Integer;
begin
  Ini := TIniFile.Create(SkinPath + 'x.ini');
  for i := 1 to 10 do Ini.WriteInteger('s', 'k' + IntToStr(i), i * i);
  WriteLn(Ini.ReadString('s', 'k3', ''));
  Ini.Free;
end.
