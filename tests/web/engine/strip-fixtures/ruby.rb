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
