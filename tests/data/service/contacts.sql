-- An account with an address book: "tester" (user 2001, credit 10) files
-- 张三 (12) in two groups, 李四 (123) has a mobile and a landline number,
-- 王五's number (7) is one the service fails to reach, and the group 家人 is
-- empty. "stranger" (user 2002) has a contact of its own.
insert or replace into Users (NickName, Password, UserID, UserCategory, LeftCoinCount)
  values ('tester', 'tester-pass', '2001', '1', '10');
insert or replace into Users (NickName, Password, UserID, UserCategory, LeftCoinCount)
  values ('stranger', 'stranger-pass', '2002', '1', '3');
insert or replace into ContactGroups values ('2001', '1', '同事');
insert or replace into ContactGroups values ('2001', '2', '朋友');
insert or replace into ContactGroups values ('2001', '3', '家人');
insert or replace into ContactGroups values ('2002', '9', '客户');
insert or replace into Contacts (UserID, CONTACTID, DISPLAYNAME, JOBTITLE, COMPANY, WORKSTREET, BUSINESSEMAIL,
  BUSINESSMOBILE, WORKPHONE, BIZMSN, BIZQQ, BUSINESSWEBPAGE, NICKNAME, PERSONALEMAIL, PERSONMOBILE, HOMEPHONE,
  QQ, MSN, BIRTHDAY, WORKZIPCODE, PERSONALWEBPAGE, PERSONBLOG, LASTEDITTIME)
  values ('2001', '12', '张三', '经理', '远山贸易', '北京市海淀区中关村大街1号', 'zhangsan@example.com',
  '13812345678', '010-62345678', 'zs@msn.example', '10012', 'http://www.example.com/zhang', '小张',
  'zhang.home@example.com', '13900000012', '010-88880012', '20012', 'zhang@msn.example', '1980-05-12', '100080',
  'https://zhang.example.org', 'http://blog.example.com/zhang', '2026-11-30 10:00:00');
insert or replace into Contacts (UserID, CONTACTID, DISPLAYNAME, COMPANY, BUSINESSEMAIL, BUSINESSMOBILE,
  BUSINESSWEBPAGE, LASTEDITTIME)
  values ('2001', '123', '李四', '河畔科技', 'lisi@example.com', '13912345678', 'file:///etc/passwd',
  '2026-12-01 09:30:00');
insert or replace into Contacts (UserID, CONTACTID, DISPLAYNAME, BUSINESSEMAIL, BUSINESSMOBILE, LASTEDITTIME)
  values ('2001', '7', '王五', 'wangwu@example.com,boss@example.com', '15800001111', '2026-12-02 18:00:00');
insert or replace into Contacts (UserID, CONTACTID, DISPLAYNAME, BUSINESSMOBILE)
  values ('2002', '55', '赵六', '13700005555');
insert or replace into GroupMembers values ('2001', '1', '12');
insert or replace into GroupMembers values ('2001', '1', '123');
insert or replace into GroupMembers values ('2001', '2', '12');
insert or replace into GroupMembers values ('2001', '2', '7');
insert or replace into GroupMembers values ('2002', '9', '55');
delete from PhoneNumbers;
insert into PhoneNumbers (UserID, CONTACTID, Number) values ('2001', '12', '13812345678');
insert into PhoneNumbers (UserID, CONTACTID, Number) values ('2001', '123', '13912345678');
insert into PhoneNumbers (UserID, CONTACTID, Number) values ('2001', '123', '010-62345679');
insert into PhoneNumbers (UserID, CONTACTID, Number, Fails) values ('2001', '7', '15800001111', 1);
insert into PhoneNumbers (UserID, CONTACTID, Number) values ('2002', '55', '13700005555');
