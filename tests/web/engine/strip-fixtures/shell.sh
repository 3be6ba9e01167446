#!/bin/sh
# comment
echo $# # gone
cat <<-EOF # kept
	# in
	EOF
cat <<< word # gone
x=$((1<<2)) # gone
echo 'it # in' "a # in" a#b
# rules of the profile, one case each
x = 'a # in' # gone
x = 'a
# in

' # gone
x = 'a\' # gone
x = "a # in" # gone
x = "a
# in

" # gone
x = "a\" # in" # gone
x = 1 # gone
x = a#b
