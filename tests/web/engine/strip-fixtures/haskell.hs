-- comment
{- a {- b -} c -} main = print 1
s = "a -- in" -- gone
c = '"' -- gone
