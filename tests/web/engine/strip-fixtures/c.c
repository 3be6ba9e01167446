#include <stdio.h>  // header
/* block
   comment */
int main(void) { /* inline */ return 0; }

const char *s = "not // a comment /* nor this */";
char q = '"'; // a quote in a character
/* a /* b */ int after_first_close;
puts("a\"b // in"); // c
// rules of the profile, one case each
x = "a // in" // gone
x = "a
// gone
x = "a\" // in" // gone
x = 'a // in' // gone
x = 'a
// gone
x = 'a\' // in' // gone
x = 1 // gone
x = 1//gone
x = 1 /* gone */ + 2
/* a /* b */ c */ y = 3
