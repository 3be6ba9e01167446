' comment
REM a remark
  rem another
x = "say ""hi"" ' in" ' gone
y = 1 REM kept: REM only counts at the start
Remark = 2
' rules of the profile, one case each
x = "a ' in" ' gone
x = "a
' in

" ' gone
x = "a\" ' gone
x = 1 ' gone
x = 1'gone
