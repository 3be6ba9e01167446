! comment
program p
  print *, 'it''s ! in' ! gone
  print *, "a ! in" ! gone
C = 1 ! gone
end program p
! rules of the profile, one case each
x = "a ! in" ! gone
x = "a
! in

" ! gone
x = "a\" ! gone
x = 'a ! in' ! gone
x = 'a
! in

' ! gone
x = 'a\' ! gone
x = 1 ! gone
x = 1!gone
