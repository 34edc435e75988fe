-- Flights between Beijing, Shanghai and Kunming, one from Diqing; three
-- trains with their stops (the first stop's arrival and the last one's
-- departure "----"; elapsed times are the arrivals'; fares from the first
-- station, '' where the train has no such place).
insert into Flights values ('CA1501', '中国国际航空', '北京', '07:30', '上海', '09:40', '1234567', '波音737', '2:10');
insert into Flights values ('CZ3907', '南方航空', '北京', '12:20', '上海', '14:35', '135', '空客A321', '2:15');
insert into Flights values ('MU5102', '东方航空', '上海', '08:00', '北京', '10:15', '1234567', '空客A320', '2:15');
insert into Flights values ('CA4176', '中国国际航空', '昆明', '09:00', '北京', '12:20', '1234567', '波音737', '3:20');
insert into Flights values ('MU5916', '东方航空', '迪庆香格里拉', '13:10', '昆明', '14:05', '246', '空客A319', '0:55');

insert into Trains values ('10109', 'T109', '空调特快');
insert into TrainStops values ('10109', 1, '北京', '----', '20:05', 0, '0:00', '', '0', '', '0', '0');
insert into TrainStops values ('10109', 2, '天津西', '21:26', '21:32', 137, '1:21', '101', '16', '', '38', '60');
insert into TrainStops values ('10109', 3, '济南', '00:58', '01:06', 497, '4:53', '102', '52', '', '103', '161');
insert into TrainStops values ('10109', 4, '徐州', '04:16', '04:24', 814, '8:11', '96', '82', '', '153', '240');
insert into TrainStops values ('10109', 5, '南京', '07:20', '07:30', 1161, '11:15', '113', '112', '', '211', '331');
insert into TrainStops values ('10109', 6, '上海', '10:55', '----', 1463, '14:50', '88', '140.5', '', '253', '398');

insert into Trains values ('10321', 'D321', '动车组');
insert into TrainStops values ('10321', 1, '北京', '----', '21:23', 0, '0:00', '', '', '0', '', '0');
insert into TrainStops values ('10321', 2, '南京', '05:15', '05:19', 1161, '7:52', '148', '', '327', '', '655');
insert into TrainStops values ('10321', 3, '上海', '07:26', '----', 1463, '10:03', '143', '', '410', '', '820');

insert into Trains values ('10011', 'Z11', '直达特快');
insert into TrainStops values ('10011', 1, '北京西', '----', '21:00', 0, '0:00', '', '0', '', '0', '0');
insert into TrainStops values ('10011', 2, '石家庄', '23:10', '23:16', 277, '2:10', '128', '50', '', '98', '150');
insert into TrainStops values ('10011', 3, '郑州', '02:35', '02:43', 689, '5:35', '120', '93', '', '171', '263');
insert into TrainStops values ('10011', 4, '武昌', '07:00', '----', 1225, '10:00', '121', '137', '', '249', '385');
