// comment
{ brace comment } (* paren comment *) begin
  s := 'it''s // in { in }'; // gone
end.
// rules of the profile, one case each
x = 'a // in' // gone
x = 'a
// in

' // gone
x = 'a\' // gone
x = 1 // gone
x = 1//gone
x = 1 { gone } + 2
{ a { b } c } y = 3
x = 1 (* gone *) + 2
(* a (* b *) c *) y = 3
