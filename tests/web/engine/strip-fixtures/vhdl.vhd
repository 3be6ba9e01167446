-- comment
report "say ""hi"" -- in"; -- gone
x <= '1'; -- gone
