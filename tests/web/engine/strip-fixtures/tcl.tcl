# comment
  # indented comment
set x 1 ;# kept: not at the start of the line
puts "a # in"
  # gone
x = 1 # kept
set s "a
# in

"
set t "a\"
# in
"
