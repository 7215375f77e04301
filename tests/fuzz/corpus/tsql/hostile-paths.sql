SELECT * FROM [../Reports]..Goods
SELECT * FROM [/tmp/x]..t
SELECT * FROM "..\\x".dbo.t
SELECT * FROM [file:x?mode=rwc]..t