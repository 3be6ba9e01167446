C     a comment line
c     another
*     and another
      X = 1 ! gone
      PRINT *, 'A ! IN'
 C = 2
