' comment
REM a remark
  rem another
x = "say ""hi"" ' in" ' gone
y = 1 REM kept: REM only counts at the start
Remark = 2
