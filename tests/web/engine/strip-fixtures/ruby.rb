# comment
=begin
all gone
=end
x = <<~EOS
  # in a here-document
  EOS
y = "a # in" # gone
z = 'it''s' # gone
class << self # gone
end
# rules of the profile, one case each
x = "a # in" # gone
x = "a
# in

" # gone
x = "a\" # in" # gone
x = 'a # in' # gone
x = 'a
# in

' # gone
x = 'a\' # in' # gone
x = 1 # gone
x = 1#gone
