# comment
<# block
   gone #> $a = 1
$h = @"
# in

"@
$s = 'it''s # in' # gone
$d = "a`"b # in" # gone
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
x = "a`" # in" # gone
x = 1 # gone
x = 1#gone
x = 1 <# gone #> + 2
<# a <# b #> c #> y = 3
$t = @"
a " # in
"@
