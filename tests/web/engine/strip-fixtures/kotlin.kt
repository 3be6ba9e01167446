/* outer /* nested */ still comment */ val a = 1
val s = """
// in raw

""" // gone
val c = '"' // gone
// rules of the profile, one case each
x = """a // in""" // gone
x = """a
// in

""" // gone
x = """a\""" // in""" // gone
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
