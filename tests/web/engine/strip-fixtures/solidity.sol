// comment
contract C { /* gone */ string s = "a // in"; } // gone
