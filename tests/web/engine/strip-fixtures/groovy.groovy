// comment
def p = ~/a"b/ // gone
def s = """
// in
"""
def t = '''x // in''' /* gone */
def d = a / b // gone
// rules of the profile, one case each
x = """a // in""" // gone
x = """a
// in

""" // gone
x = """a\""" // in""" // gone
x = '''a // in''' // gone
x = '''a
// in

''' // gone
x = '''a\''' // in''' // gone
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
