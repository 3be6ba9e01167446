# comment
// comment
/* block */ resource "a" "b" { # gone
  s = "x // in"
}
