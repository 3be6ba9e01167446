// comment
const re = /[/*']/g; // gone
const q = x / 2; // division, gone
const t = `multi
// in template

`; /* gone */
if (typeof /"/ === 'object') {} // gone
return /a\/b"/i.test(s) // gone
// rules of the profile, one case each
x = `a // in` // gone
x = `a
// in

` // gone
x = `a\` // in` // gone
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
