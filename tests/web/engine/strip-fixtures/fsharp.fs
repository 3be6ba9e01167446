// comment
(* a (* b *) c *) let x = 1
let p = @"a\" // gone
let s = "multi
// in
"
let c = '"' // gone
