if (select object_id('tempdb.dbo.#tmp_Nemoodar_Barname_Tolid_PishBini')) is not null 
drop table dbo.#tmp_Nemoodar_Barname_Tolid_PishBini 
CREATE TABLE dbo.sqlite_temp_mas#tmp_Nemoodar_Barname_Tolid_PishBini ( 
tRow INT Primary Key Identity , tKalaName Varchar(0) , PishBini Decimal(18,0) )
SELECT * FROM dbo.#tmp_Nemoodar_Baviewrname_Tolid_PishBini WHERE tRow BETWEEN 10 And 20