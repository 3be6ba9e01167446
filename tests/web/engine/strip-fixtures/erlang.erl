% comment
S = "a % in", % gone
A = 'atom % in'. % gone
