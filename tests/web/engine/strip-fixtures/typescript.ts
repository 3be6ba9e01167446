// comment
let s: string = 'it\'s // in'; // gone
const re = (/["']/); /* gone */ let n = a / b / c; // gone
const t = `
/* in */
`;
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
