(* a (* b *) c *) let x = 1
let s = "(* in *)" (* gone *)
let c = '"' (* gone *)
(* rules of the profile, one case each *)
x = "a (* in *)" (* gone *)
x = "a
(* in *)

" (* gone *)
x = "a\" (* in *)" (* gone *)
x = 'a (* in *)' (* gone *)
x = 'a
(* gone *)
x = 'a\' (* in *)' (* gone *)
x = 1 (* gone *) + 2
(* a (* b *) c *) y = 3
