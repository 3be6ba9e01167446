#include <stdio.h>  // header
/* block
   comment */
int main(void) { /* inline */ return 0; }

const char *s = "not // a comment /* nor this */";
char q = '"'; // a quote in a character
/* a /* b */ int after_first_close;
puts("a\"b // in"); // c
