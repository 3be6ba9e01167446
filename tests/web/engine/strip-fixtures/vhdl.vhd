-- comment
report "say ""hi"" -- in"; -- gone
x <= '1'; -- gone
-- rules of the profile, one case each
x = "a -- in" -- gone
x = "a
-- in

" -- gone
x = "a\" -- gone
x = 1 -- gone
x = 1--gone
