/* a /* b */ c */ var x = 1; // gone
var s = """ // in
""";
var t = '''it's // in'''; // gone
var q = 'x'; // gone
