000100* a comment line
000200/ a page eject, also a comment
       IDENTIFICATION DIVISION.
       DISPLAY "A *> IN". *> gone
      *gone as well
