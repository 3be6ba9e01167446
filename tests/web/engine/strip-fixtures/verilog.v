// comment
module m; /* gone */ wire w;
initial $display("a // in"); // gone
endmodule
// rules of the profile, one case each
x = "a // in" // gone
x = "a
// gone
x = "a\" // in" // gone
x = 1 // gone
x = 1//gone
x = 1 /* gone */ + 2
/* a /* b */ c */ y = 3
