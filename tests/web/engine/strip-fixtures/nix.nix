# comment
/* block */ { a = "b # in"; # gone
  s = ''
# in
''; }
