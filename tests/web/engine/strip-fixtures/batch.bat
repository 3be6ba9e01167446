REM comment
  rem indented
:: label comment
@echo off
echo REM kept & echo ::kept
set "a=b"
  REM gone
x = 1 REM kept
rem gone
REMARK = 1
  :: gone
x = 1 :: kept
echo "a
REM gone
