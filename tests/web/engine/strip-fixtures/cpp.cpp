// line comment
auto raw = R"x(
// kept inside the raw string

)" still raw
)x"; // gone
auto empty = R"(/* in */)"; /* gone */ int b;
auto plain = R"no paren here // in
int c; // gone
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
