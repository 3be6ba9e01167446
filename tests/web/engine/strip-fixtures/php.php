<?php
// comment
# comment
$a = <<<EOT
# in // in
EOT;
$b = "x // in"; /* gone */
$c = $x#not a comment
;
// rules of the profile, one case each
x = "a // in" // gone
x = "a
// in

" // gone
x = "a\" // in" // gone
x = 'a // in' // gone
x = 'a
// in

' // gone
x = 'a\' // in' // gone
x = `a // in` // gone
x = `a
// in

` // gone
x = `a\` // in` // gone
x = 1 // gone
x = 1//gone
x = 1 # gone
x = a#b
x = 1 /* gone */ + 2
/* a /* b */ c */ y = 3
