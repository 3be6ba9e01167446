# comment
x <- "a # in" # gone
y <- 'it # in
' # gone
# rules of the profile, one case each
x = "a # in" # gone
x = "a
# in

" # gone
x = "a\" # in" # gone
x = 'a # in' # gone
x = 'a
# in

' # gone
x = 'a\' # in' # gone
x = 1 # gone
x = 1#gone
