-- comment
--[==[
]]
gone
]==] local x = 1
local s = [[ -- in ]] -- gone
local t = "it's" -- gone
local u = t[1] -- gone
-- rules of the profile, one case each
x = "a -- in" -- gone
x = "a
-- in

" -- gone
x = "a\" -- in" -- gone
x = 'a -- in' -- gone
x = 'a
-- in

' -- gone
x = 'a\' -- in' -- gone
x = 1 -- gone
x = 1--gone
