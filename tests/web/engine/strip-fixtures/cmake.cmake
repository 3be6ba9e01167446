# comment
#[[ block
gone ]] set(x 1) # gone
message("a # in")
# rules of the profile, one case each
x = "a # in" # gone
x = "a
# gone
x = "a\" # in" # gone
x = 1 # gone
x = 1#gone
x = 1 #[[ gone ]] + 2
#[[ a #[[ b ]] c ]] y = 3
