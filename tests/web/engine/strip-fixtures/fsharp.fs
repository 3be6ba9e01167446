// comment
(* a (* b *) c *) let x = 1
let p = @"a\" // gone
let s = "multi
// in
"
let c = '"' // gone
// rules of the profile, one case each
x = "a // in" // gone
x = "a
// in

" // gone
x = "a\" // in" // gone
x = 'a // in' // gone
x = 'a
// gone
x = 'a\' // in' // gone
x = 1 // gone
x = 1//gone
x = 1 (* gone *) + 2
(* a (* b *) c *) y = 3
