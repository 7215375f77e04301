SELECT Region, Branch, SUM(Amount) AS s, GROUPING_ID(Region, Branch) AS g FROM Sale WHERE Branch IN (?, ?) GROUP BY ROLLUP (Region, Branch) HAVING SUM(Amount) > 0 ORDER BY g
SELECT GROUPING(Region), COUNT(DISTINCT Branch) FROM Sale GROUP BY GROUPING SETS ((Region), (), CUBE (Branch, Region)), Amount
SELECT Region FROM Cube GROUP BY Region WITH CUBE
