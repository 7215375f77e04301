SELECT N'سلام' /* comment /* nested */ */ -- trailing
, [شركت/شعبه] = 1, "a ""b""" = 2, 'it''s', 0x0A1B, 1e3, .5, 2.