REM comment
  rem indented
:: label comment
@echo off
echo REM kept & echo ::kept
set "a=b"
