// comment
/* a /* b */ c */ fn main() {}
let s = r##"a "# b // in"##; // gone
let q = '"'; // gone
fn f<'a>(x: &'a str) {} // gone
let b = br"\"; // gone
let m = "a string may span lines // in

/* in */
"; // gone
