SELECT @x
SELECT 'unclosed