# comment
#[[ block
gone ]] set(x 1) # gone
message("a # in")
