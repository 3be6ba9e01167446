(* a (* b *) c *) let x = 1
let s = "(* in *)" (* gone *)
let c = '"' (* gone *)
