# comment
all: # gone
	echo "a # in" a#b # gone
