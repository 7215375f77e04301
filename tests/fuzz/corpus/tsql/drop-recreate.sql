if (select object_id('tempdb.dbo.#tmp_sp_GheymatDiff')) is not null 
drop table dbo.#tmp_sp_GheymatDiff 
CREATE TABLE dbo.#tmp_sp_GheymatDiff ( 
 KalaSN    decimal(18,3) ,  KalaCode  varchar(20) ,  kalaDsc   varchar (1000) )
Select * From #tmp_sp_GheymatDiff