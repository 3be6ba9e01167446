// comment
/* a /* b */ c */ fn main() {}
let s = r##"a "# b // in"##; // gone
let q = '"'; // gone
fn f<'a>(x: &'a str) {} // gone
let b = br"\"; // gone
let m = "a string may span lines // in

/* in */
"; // gone
// rules of the profile, one case each
x = "a // in" // gone
x = "a
// in

" // gone
x = "a\" // in" // gone
x = 1 // gone
x = 1//gone
x = 1 /* gone */ + 2
/* a /* b */ c */ y = 3
