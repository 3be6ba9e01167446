! comment
program p
  print *, 'it''s ! in' ! gone
  print *, "a ! in" ! gone
C = 1 ! gone
end program p
