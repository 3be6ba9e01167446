// comment
module m; /* gone */ wire w;
initial $display("a // in"); // gone
endmodule
