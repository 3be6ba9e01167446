-- comment
--[==[
]]
gone
]==] local x = 1
local s = [[ -- in ]] -- gone
local t = "it's" -- gone
local u = t[1] -- gone
