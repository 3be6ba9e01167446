-- comment
SELECT 'it''s -- in' AS a, "x /* in */" # gone
/* block */ FROM t; -- gone
SELECT a#b FROM `c -- in`;
