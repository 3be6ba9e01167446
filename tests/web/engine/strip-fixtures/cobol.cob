000100* a comment line
000200/ a page eject, also a comment
       IDENTIFICATION DIVISION.
       DISPLAY "A *> IN". *> gone
      *gone as well
*> rules of the profile, one case each
       X = "a *> in" *> gone
       X = "a
*> in

" *> gone
       X = "a\" *> gone
       X = 'a *> in' *> gone
       X = 'a
*> in

' *> gone
       X = 'a\' *> gone
       X = 1 *> gone
       X = 1*>gone
