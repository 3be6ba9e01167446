# comment
<# block
   gone #> $a = 1
$h = @"
# in

"@
$s = 'it''s # in' # gone
$d = "a`"b # in" # gone
