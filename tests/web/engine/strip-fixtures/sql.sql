-- comment
SELECT 'it''s -- in' AS a, "x /* in */" # gone
/* block */ FROM t; -- gone
SELECT a#b FROM `c -- in`;
-- rules of the profile, one case each
x = 'a -- in' -- gone
x = 'a
-- in

' -- gone
x = 'a\' -- gone
x = "a -- in" -- gone
x = "a
-- in

" -- gone
x = "a\" -- gone
x = `a -- in` -- gone
x = `a
-- in

` -- gone
x = `a\` -- gone
x = 1 -- gone
x = 1--gone
x = 1 # gone
x = a#b
x = 1 /* gone */ + 2
/* a /* b */ c */ y = 3
