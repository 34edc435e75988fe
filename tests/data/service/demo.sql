-- Two accounts for runs of the program against the fake service: "demo" is
-- a VIP account, "guest" is not; the weather of 北京 for three days, and the
-- city that the IP-lookup page names.
insert or replace into Users (NickName, Password, UserID, UserCategory, LeftCoinCount)
  values ('demo', 'demo-pass', '1001', '2', '120');
insert or replace into Users (NickName, Password, UserID, UserCategory, LeftCoinCount)
  values ('guest', 'guest-pass', '1002', '1', '5');
insert or replace into CityWeather values ('北京', 0, '多云转晴', '北风3-4级', '5', '-6', '40', '07:29', '16:52');
insert or replace into CityWeather values ('北京', 1, '小雨', '微风', '7', '-2', '65', '07:30', '16:52');
insert or replace into CityWeather values ('北京', 2, '阴转多云', '东南风', '9', '0', '70', '07:30', '16:53');
delete from IPCity;
insert into IPCity values ('上海');
