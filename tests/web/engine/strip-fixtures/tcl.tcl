# comment
  # indented comment
set x 1 ;# kept: not at the start of the line
puts "a # in"
