program formats;
uses SysUtils;
var
  d: TDateTime;
  x: Double;
begin
  x := 2;
  WriteLn(Format('%.1f|%5.2f|%-8s|%3d|%%|%8.3f', [2.25, 3.14159, 'ab', 7, -1.5]));
  WriteLn(Format('%n|%.0n|%u|%x|%.4x|%s', [1234567.891, 1234.5, 42, 3054, 10, 'end']));
  WriteLn(Format('%d items, %s', [3, 'ok']), ' ', Format('%1:s %0:s', ['a', 'b']));
  WriteLn(Format('%*d|%-*d|', [5, 1, 4, 2]));
  WriteLn(FormatFloat('0', 2.5), ' ', FormatFloat('0', 3.5), ' ', FormatFloat('0.0', 0.05), ' ', FormatFloat('#,##0', 999999.5));
  WriteLn(FormatFloat('00.00', 1.005), ' ', FormatFloat('#0.0#', 12), ' ', FormatFloat('#0.0#', 12.345));
  WriteLn(FormatFloat('0.00;(0.00)', -4.5), ' ', FormatFloat('0.0;-0.0;zero', 0), ' ', FormatFloat('''T''0', 3));
  WriteLn(FloatToStr(123456789012345.0), ' ', FloatToStr(1.0E-10), ' ', FloatToStr(-0.5), ' ', FloatToStr(x / 3));
  d := EncodeDate(2009, 7, 4) + EncodeTime(9, 5, 7, 123);
  WriteLn(FormatDateTime('yyyy-mm-dd', d), ' ', FormatDateTime('yy/m/d h:n:s', d), ' ', FormatDateTime('hh:nn:ss.zzz', d));
  WriteLn(FormatDateTime('dd"."mm"."yyyy', d), ' ', FormatDateTime('hh''h''nn', d));
  WriteLn(Round(0.5), ' ', Round(1.5), ' ', Round(-1.5), ' ', Round(1234.4999), ' ', Trunc(1E10));
end.
