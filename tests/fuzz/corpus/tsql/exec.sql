EXEC _sp_Missing 1, 'a', @a = 2 OUTPUT, @b = DEFAULT
INSERT INTO Logs EXEC HEADOFFICE.Alerts.dbo.Sp_SaleCompare 920101,920615