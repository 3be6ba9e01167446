C     a comment line
c     another
*     and another
      X = 1 ! gone
      PRINT *, 'A ! IN'
 C = 2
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
