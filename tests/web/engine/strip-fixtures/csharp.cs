// comment
var path = @"C:\dir\"; // gone
var say = @"he said ""hi"" // in"; // gone
var many = $@"{a}
// kept in verbatim

"; /* gone */
var esc = "a\"b // in"; // gone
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
