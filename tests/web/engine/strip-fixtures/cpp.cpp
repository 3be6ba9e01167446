// line comment
auto raw = R"x(
// kept inside the raw string

)" still raw
)x"; // gone
auto empty = R"(/* in */)"; /* gone */ int b;
auto plain = R"no paren here // in
int c; // gone
