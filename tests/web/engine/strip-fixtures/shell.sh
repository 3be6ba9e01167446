#!/bin/sh
# comment
echo $# # gone
cat <<-EOF # kept
	# in
	EOF
cat <<< word # gone
x=$((1<<2)) # gone
echo 'it # in' "a # in" a#b
