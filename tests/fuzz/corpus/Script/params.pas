function GetScriptParams(Text: string): string;
begin
  Result := Copy(Text, Pos('=', Text) + 1, 100);
end;

procedure SkinOnClose;
var L: TStringList;
begin
  L := TStringList.Create;
  L.Add(SkinName);
  L.SaveToFile(SkinPath + 'closed.txt');
  L.Free;
end;

begin
  SetPropertyInt(0, 'Left', GetPropertyInt(0, 'Left') + 1);
end.
