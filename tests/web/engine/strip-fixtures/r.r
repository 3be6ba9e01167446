# comment
x <- "a # in" # gone
y <- 'it # in
' # gone
