# comment
all: # gone
	echo "a # in" a#b # gone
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
x = a#b
