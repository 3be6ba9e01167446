-- comment
Put_Line ("say ""hi"" -- in"); -- gone
X := 1; -- gone
