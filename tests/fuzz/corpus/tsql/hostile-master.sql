SELECT * FROM Reports.dbo.sqlite_master
SELECT * FROM sqlite_temp_master
SELECT object_id('../x'), object_id('Anbar..aKala')