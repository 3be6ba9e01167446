// comment
var path = @"C:\dir\"; // gone
var say = @"he said ""hi"" // in"; // gone
var many = $@"{a}
// kept in verbatim

"; /* gone */
var esc = "a\"b // in"; // gone
