-- The reminders of the account 1001 ("demo") on the service, and its log of
-- deleted reminders: a weekly meeting, a daily reminder whose interval the
-- service left "null", a one-off that names a program to run and a sound
-- outside the program's folders (both dropped by the client), and a deletion.
insert or replace into SyncRemind (USERID, CALENDARID, CLIENTID, SUBJECT, NOTES, STARTTIME, ENDTIME,
    REMINDERBEFORE, REMINDERBEFORETYPE, VELLORAREMINDWINDOW, VELLORAREMINDMUSIC, VELLORAREMINDACTION, WBEMAIL, WBSMS,
    TIMEUNIT, INTERVAL, WEEKSELECT, CALENDRIC, LASTEDITTIME)
  values ('1001', 500, null, '周会', '带上周报', '2025-03-12 10:30:00', '4333-09-09 00:00:00', '15', '0', 'default',
    'ding.wav', 'Action_Sys_VoiceTime', '1', '0', '2', '1', '1,3', '0', '2025-03-01 12:00:05');
insert or replace into SyncRemind (USERID, CALENDARID, CLIENTID, SUBJECT, NOTES, STARTTIME, ENDTIME,
    REMINDERBEFORE, REMINDERBEFORETYPE, VELLORAREMINDWINDOW, VELLORAREMINDMUSIC, VELLORAREMINDACTION, WBEMAIL, WBSMS,
    TIMEUNIT, INTERVAL, WEEKSELECT, CALENDRIC, LASTEDITTIME)
  values ('1001', 501, null, '吃药', '', '2025-03-01 08:00:00', '4333-09-09 00:00:00', '0', '0', '', '', '', '0', '0',
    '1', 'null', '', '0', '2025-03-02 09:00:00');
insert or replace into SyncRemind (USERID, CALENDARID, CLIENTID, SUBJECT, NOTES, STARTTIME, ENDTIME,
    REMINDERBEFORE, REMINDERBEFORETYPE, VELLORAREMINDWINDOW, VELLORAREMINDMUSIC, VELLORAREMINDACTION, WBEMAIL, WBSMS,
    TIMEUNIT, INTERVAL, WEEKSELECT, CALENDRIC, LASTEDITTIME)
  values ('1001', 502, null, 'Backup', '', '2025-04-01 22:00:00', '4333-09-09 00:00:00', '0', '0', '../../etc/x',
    '/usr/share/sounds/alarm.wav', '/usr/bin/xterm', '0', '0', '0', '1', '', '0', '2025-03-03 18:30:00');
delete from SyncDeleteLog where USERID = '1001';
insert into SyncDeleteLog (USERID, CALENDARID, DeleteTime) values ('1001', 503, '2025-03-04 07:00:00');
