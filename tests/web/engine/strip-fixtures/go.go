// comment
package main
var s = `raw
// in

` // gone
var q = "a\"b // in" /* gone */
var r = '"' // gone
// rules of the profile, one case each
x = `a // in` // gone
x = `a
// in

` // gone
x = `a\` // gone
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
