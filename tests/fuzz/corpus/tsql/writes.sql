INSERT INTO Logs (UserID, Dsc) VALUES (42, N'ورود'), (69, 'x')
INSERT INTO Logs (UserID) SELECT Units FROM Goods WHERE Units > 0
UPDATE Goods SET Price = Price * 1.5, Kind = 'k' WHERE Code LIKE '5%'
DELETE FROM Logs WHERE ID > 1
TRUNCATE TABLE Logs